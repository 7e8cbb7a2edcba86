// The file dialog control: its filter text, and what an opening yields and keeps.

#include "LoadedWindows.h"
#include "ModalAnswerer.h"
#include "TestDefinitions.h"

#include "platform/window/CommonDlg.h"
#include "platform/window/FileFilter.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLibrary.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Registers the entry vector so it can be a QTest data column and be read back with QFETCH in
// parseFilter.
Q_DECLARE_METATYPE(std::vector<FileFilterEntry>)

// Found by QCOMPARE through the entries' namespace.
char* toString(const std::vector<FileFilterEntry>& entries)
{
    // Builds one "[description | pattern]" piece per entry so a failing QCOMPARE prints both lists
    // readably; for example {{"Wave", "*.wav"}} prints as "[Wave | *.wav]".
    QString text;
    for (const FileFilterEntry& entry : entries)
        text += QStringLiteral("[%1 | %2]")
                    .arg(QString::fromStdString(entry.description), QString::fromStdString(entry.pattern));
    return QTest::toString(text);
}

namespace {
// Snapshot of a file dialog taken while it is shown, so the assertions can run after Open has
// returned and the dialog is gone.
struct SeenDialog {
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::Directory;
    QFileDialog::Options options;
    QStringList nameFilters;
    QString selectedNameFilter;
    // The patterns the dialog's own file system model filters by, which can differ from the text
    // shown in the filter list.
    QStringList listedPatterns;
    // The first selected file when the dialog opens, which is the path the dialog proposes.
    QString proposed;
    QString title;
    QString defaultSuffix;
};

// Copies every field from the live dialog. The model is looked up with findChild, so
// listedPatterns stays empty if the dialog has no QFileSystemModel child.
SeenDialog Look(QFileDialog* dialog)
{
    SeenDialog seen;
    seen.acceptMode = dialog->acceptMode();
    seen.fileMode = dialog->fileMode();
    seen.options = dialog->options();
    seen.nameFilters = dialog->nameFilters();
    seen.selectedNameFilter = dialog->selectedNameFilter();
    if (auto* model = dialog->findChild<QFileSystemModel*>())
        seen.listedPatterns = model->nameFilters();
    // value(0) yields an empty string when nothing is selected instead of indexing out of range.
    seen.proposed = dialog->selectedFiles().value(0);
    seen.title = dialog->windowTitle();
    seen.defaultSuffix = dialog->defaultSuffix();
    return seen;
}

// Types the path into the name field and confirms it.
void Choose(QFileDialog* dialog, const QString& path)
{
    // Needs the widget-based dialog, which has a line edit named fileNameEdit; the found pointer
    // is used without a check.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    // accept is virtual, so QFileDialog's own accept runs and its checks still apply: asking
    // before replacing a file and refusing a missing folder, which later tests rely on.
    static_cast<QDialog*>(dialog)->accept();
}

}

class CommonDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parseFilter_data();
    void parseFilter();
    void saveDialogConfirmsAndKeepsTheName();
    void cancelKeepsTheName();
    void replacingAnExistingFileIsAsked();
    void folderMustExist();
    void fullPathHoldsAtMost259Characters_data();
    void fullPathHoldsAtMost259Characters();
    void openDialogTakesExistingFiles();

private:
    // Every test works on this one control of the sample window, found by its name.
    CommonDlg& Dialog() { return window_->FindCommonDlg("通用对话框1"); }

    std::unique_ptr<WindowLibrary> library_;
    // Non-owning; set by the window's created callback in init and cleared in cleanup after the
    // library is gone.
    Window* window_ = nullptr;
    // A fresh temporary folder per test, so files chosen or created in one test never meet the
    // next.
    std::unique_ptr<QTemporaryDir> folder_;
};

void CommonDlgTest::init()
{
    // The library is built with zero arguments and a null argument list, and is rebuilt for every
    // test.
    int argc = 0;
    library_ = std::make_unique<WindowLibrary>(argc, nullptr);
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    WindowDefinition definition = MakeSampleWindow();
    definition.created = [this](Window& created) { window_ = &created; };
    library_->LoadWindow(definition, Modality::Modeless);
    // Holds only if LoadWindow called the created callback before returning.
    QVERIFY(window_);
}

void CommonDlgTest::cleanup()
{
    // The library goes first, taking its windows with it; window_ is then nulled so no dangling
    // pointer survives into the next test.
    library_.reset();
    window_ = nullptr;
    folder_.reset();
}

// The rows fix the parsing rules. Pieces split on '|' alternate description and pattern, and a
// lone description gets an empty pattern. An empty piece ends the list, so "A||B|*.b" gives only
// {A, ""}. White space is trimmed only at the end of the whole string, and an empty first
// description yields no entries.
void CommonDlgTest::parseFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<std::vector<FileFilterEntry>>("entries");
    using Entries = std::vector<FileFilterEntry>;
    QTest::newRow("description only") << QStringLiteral("*.wav") << Entries { { "*.wav", "" } };
    QTest::newRow("one pair") << QStringLiteral("声音文件|*.wav") << Entries { { "声音文件", "*.wav" } };
    QTest::newRow("two pairs") << QStringLiteral("Wave|*.wav|All|*.*")
                               << Entries { { "Wave", "*.wav" }, { "All", "*.*" } };
    QTest::newRow("closing bars already there")
        << QStringLiteral("Wave|*.wav||") << Entries { { "Wave", "*.wav" } };
    QTest::newRow("one closing bar") << QStringLiteral("Wave|*.wav|") << Entries { { "Wave", "*.wav" } };
    QTest::newRow("an empty string ends the list")
        << QStringLiteral("Wave|*.wav||All|*.*") << Entries { { "Wave", "*.wav" } };
    QTest::newRow("an empty pattern ends the list") << QStringLiteral("A||B|*.b") << Entries { { "A", "" } };
    QTest::newRow("several patterns")
        << QStringLiteral("Text|*.txt;*.log") << Entries { { "Text", "*.txt;*.log" } };
    QTest::newRow("trailing white space")
        << QStringLiteral("Wave|*.wav \t\r\n") << Entries { { "Wave", "*.wav" } };
    QTest::newRow("inner white space kept")
        << QStringLiteral(" Wave |*.wav | ") << Entries { { " Wave ", "*.wav " } };
    QTest::newRow("empty") << QString() << Entries {};
    QTest::newRow("white space only") << QStringLiteral("  \t") << Entries {};
    QTest::newRow("no description") << QStringLiteral("|*.wav") << Entries {};
    QTest::newRow("bars only") << QStringLiteral("||||") << Entries {};
}

void CommonDlgTest::parseFilter()
{
    QFETCH(QString, filter);
    QFETCH(std::vector<FileFilterEntry>, entries);
    // Compares the vectors element by element; on a mismatch the toString above prints both sides.
    QCOMPARE(ParseFileFilter(filter.toStdString()), entries);
}

// The program's save dialog: "*.wav" without a pattern lists every file; the confirmed full path
// becomes the name and is proposed at the next opening.
void CommonDlgTest::saveDialogConfirmsAndKeepsTheName()
{
    // No extension and no default suffix are expected, so the name must come back exactly as
    // typed.
    const QString chosen = folder_->filePath(QStringLiteral("讲话"));
    SeenDialog first;
    SeenDialog second;
    ModalAnswerer answerer;
    // Handlers are listed in the order the modal dialogs are expected to appear, and
    // answerer.Done() is checked at the end.
    answerer
        .On<QFileDialog>([&](QFileDialog* dialog) {
            first = Look(dialog);
            Choose(dialog, chosen);
        })
        .On<QFileDialog>([&](QFileDialog* dialog) {
            second = Look(dialog);
            static_cast<QDialog*>(dialog)->accept();
        });

    // A new control starts with an empty name.
    QCOMPARE(Dialog().FileName(), "");
    Dialog().SetDialogType(CommonDlg::DialogType::SaveFile);
    Dialog().SetFilter("*.wav");
    QVERIFY(Dialog().Open());
    QCOMPARE(QString::fromStdString(Dialog().FileName()), chosen);

    QCOMPARE(first.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(first.fileMode, QFileDialog::AnyFile);
    QVERIFY(first.options.testFlag(QFileDialog::DontUseNativeDialog));
    QVERIFY(!first.options.testFlag(QFileDialog::DontConfirmOverwrite));
    // A description-only entry is shown with "*" as its pattern, so every file is listed.
    QCOMPARE(first.nameFilters, QStringList { QStringLiteral("*.wav (*)") });
    // The entry shows its description only, and lists every file.
    QCOMPARE(first.selectedNameFilter, QStringLiteral("*.wav"));
    QCOMPARE(first.listedPatterns, QStringList { QStringLiteral("*") });
    QCOMPARE(first.defaultSuffix, QString());
    // The expected title comes from a plain Qt save dialog, not a fixed string, so it holds in any
    // language; it also shows that CommonDlg sets no title of its own.
    QFileDialog plainSaveDialog;
    plainSaveDialog.setOption(QFileDialog::DontUseNativeDialog);
    plainSaveDialog.setAcceptMode(QFileDialog::AcceptSave);
    QCOMPARE(first.title, plainSaveDialog.windowTitle());

    QVERIFY(Dialog().Open());
    // The second opening proposes the path confirmed the first time.
    QCOMPARE(second.proposed, chosen);
    QCOMPARE(QString::fromStdString(Dialog().FileName()), chosen);
    QVERIFY(answerer.Done());
}

void CommonDlgTest::cancelKeepsTheName()
{
    const QString chosen = folder_->filePath(QStringLiteral("first.wav"));
    ModalAnswerer answerer;
    // On the second opening another name is typed and then cancelled, so Open returns false and
    // the first name must survive.
    answerer.On<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, chosen); })
        .On<QFileDialog>([&](QFileDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(folder_->filePath(QStringLiteral("other")));
            dialog->reject();
        });
    Dialog().SetDialogType(CommonDlg::DialogType::SaveFile);
    QVERIFY(Dialog().Open());
    QVERIFY(!Dialog().Open());
    QCOMPARE(QString::fromStdString(Dialog().FileName()), chosen);
}

void CommonDlgTest::replacingAnExistingFileIsAsked()
{
    const QString existing = folder_->filePath(QStringLiteral("已有"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QString question;
    ModalAnswerer answerer;
    // After "No" the file dialog stays open, and the next file-dialog handler types the same name
    // again; "Yes" then lets it through, so Open returns true once.
    answerer.On<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, existing); })
        .On<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        })
        .On<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, existing); })
        .On<QMessageBox>([&](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    Dialog().SetDialogType(CommonDlg::DialogType::SaveFile);
    QVERIFY(Dialog().Open());
    QVERIFY(answerer.Done());
    // The question names the file it would replace.
    QVERIFY(question.contains(QStringLiteral("已有")));
    QCOMPARE(QString::fromStdString(Dialog().FileName()), existing);
}

// A name in a folder that does not exist is refused with a message; the dialog stays open.
void CommonDlgTest::folderMustExist()
{
    QString warning;
    ModalAnswerer answerer;
    answerer
        .On<QFileDialog>(
            [&](QFileDialog* dialog) { Choose(dialog, folder_->filePath(QStringLiteral("没有/声音"))); })
        .On<QMessageBox>([&](QMessageBox* box) {
            warning = box->text();
            box->buttons().first()->click();
        })
        .On<QFileDialog>([&](QFileDialog* dialog) { dialog->reject(); });
    Dialog().SetDialogType(CommonDlg::DialogType::SaveFile);
    QVERIFY(!Dialog().Open());
    QVERIFY(answerer.Done());
    QVERIFY(warning.contains(folder_->filePath(QStringLiteral("没有"))));
    QCOMPARE(Dialog().FileName(), "");
}

void CommonDlgTest::fullPathHoldsAtMost259Characters_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    // Boundary rows: 259 is the longest accepted full path and 260 the shortest refused one.
    QTest::newRow("259") << 259 << true;
    QTest::newRow("260") << 260 << false;
}

// Characters, not bytes: the name is made of Han characters.
void CommonDlgTest::fullPathHoldsAtMost259Characters()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);
    const QString folder = folder_->path() + u'/';
    // The fill makes the whole path exactly length QChars long; for example a folder of 7
    // characters gets 252 copies of 音 for 259. Each 音 is one UTF-16 unit but three UTF-8 bytes, so
    // a byte limit would already refuse the 259 row.
    const QString path = folder + QString(length - int(folder.size()), u'音');
    QString warning;
    ModalAnswerer answerer;
    answerer.On<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, path); });
    // Only the refused length meets a warning, which is then followed by cancelling the dialog.
    if (!accepted) {
        answerer
            .On<QMessageBox>([&](QMessageBox* box) {
                warning = box->text();
                box->buttons().first()->click();
            })
            .On<QFileDialog>([&](QFileDialog* dialog) { dialog->reject(); });
    }
    Dialog().SetDialogType(CommonDlg::DialogType::SaveFile);
    QCOMPARE(Dialog().Open(), accepted);
    QVERIFY(answerer.Done());
    QCOMPARE(QString::fromStdString(Dialog().FileName()), accepted ? path : QString());
    // The warning names the limit itself.
    QCOMPARE(warning.contains(QStringLiteral("259")), !accepted);
}

void CommonDlgTest::openDialogTakesExistingFiles()
{
    const QString existing = folder_->filePath(QStringLiteral("a.wav"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SeenDialog seen;
    ModalAnswerer answerer;
    answerer.On<QFileDialog>([&](QFileDialog* dialog) {
        seen = Look(dialog);
        Choose(dialog, existing);
    });
    // No dialog type is set here, so the control's default must give an open dialog.
    Dialog().SetFilter("声音|*.wav;*.wave|全部|*");
    QVERIFY(Dialog().Open());
    QCOMPARE(seen.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(seen.fileMode, QFileDialog::ExistingFile);
    // Patterns joined by ';' are shown separated by spaces inside the parentheses.
    QCOMPARE(seen.nameFilters,
        (QStringList { QStringLiteral("声音 (*.wav *.wave)"), QStringLiteral("全部 (*)") }));
    // The model lists only the first entry's patterns, split apart, so that entry is the one
    // selected when the dialog opens.
    QCOMPARE(seen.listedPatterns, (QStringList { QStringLiteral("*.wav"), QStringLiteral("*.wave") }));
    QCOMPARE(QString::fromStdString(Dialog().FileName()), existing);
}

QTEST_MAIN(CommonDlgTest)
#include "CommonDlgTest.moc"

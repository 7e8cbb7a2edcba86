// The combo box's items and selection, and the slider's position and PositionChanged event.

#include "LoadedWindows.h"
#include "TestDefinitions.h"

#include "platform/window/ComboBox.h"
#include "platform/window/SliderBar.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLibrary.h"
#include "tests/support/WidgetQueries.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// A desktop style whose sliders jump to a left click.
class JumpingSliderStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Answering SH_Slider_AbsoluteSetButtons with the left button makes a left click move the
    // slider straight to the click point; every other hint goes to the wrapped style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Load gives the window this name, and the widget lookups find the window by it.
const QString windowName = QStringLiteral("ChoiceWindow");
const char* const comboName = "选择声音1";
const char* const sliderName = "滑块条1";
}

class ComboSliderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void itemsKeepTheirOrderWithoutSelection();
    void setSelectionClamps_data();
    void setSelectionClamps();
    void openedListHangsBelowTheField();
    void setPositionClampsSilently_data();
    void setPositionClampsSilently();
    void keysRaisePositionChanged_data();
    void keysRaisePositionChanged();
    void clickBesideTheThumbPages();
    void dragRaisesAtEachStepAndAtTheEnd();

private:
    void Load();
    ComboBox& Combo() { return window_->FindComboBox(comboName); }
    SliderBar& Slider() { return window_->FindSliderBar(sliderName); }
    QSlider* SliderWidget() { return ShownControl<QSlider>(windowName, QString::fromUtf8(sliderName)); }

    std::unique_ptr<WindowLibrary> library_;
    Window* window_ = nullptr;
    // The position GetPosition gave inside each PositionChanged.
    std::vector<int> raised_;
};

// QTest calls init before every test function and data row, so each starts with a new library and
// an empty raised_.
void ComboSliderTest::init()
{
    int argc = 0;
    library_ = std::make_unique<WindowLibrary>(argc, nullptr);
    raised_.clear();
}

void ComboSliderTest::cleanup()
{
    library_.reset();
    window_ = nullptr;
}

void ComboSliderTest::Load()
{
    WindowDefinition window;
    window.name = windowName.toStdString();
    window.width = 351;
    window.height = 253;
    ControlDefinition combo = MakeControl(ControlKind::ComboBox, comboName, { 112, 20, 192, 20 });
    // The 160-pixel height that the opened-list test measures field and list against.
    combo.dropDownHeight = 160;
    ControlDefinition slider = MakeControl(ControlKind::SliderBar, sliderName, { 112, 120, 192, 20 });
    // Line step 1 and page step 5 set the key and click expectations: from 10, Right gives 11 and
    // PageUp 15.
    slider.slider = { .minimum = 0, .maximum = 100, .lineStep = 1, .pageStep = 5, .tickInterval = 5 };
    // Records GetPosition as the event runs, so tests check both how often it is raised and that
    // the position is already updated.
    slider.positionChanged = [this] { raised_.push_back(Slider().GetPosition()); };
    window.controls = { combo, slider };
    window.tabOrder = { comboName, sliderName };
    // The library reports the created window through this callback during LoadWindow, which the
    // QVERIFY below relies on.
    window.created = [this](Window& created) { window_ = &created; };
    library_->LoadWindow(window, Modality::Modeless);
    QVERIFY(window_);
    QVERIFY(ShownWindow(windowName));
}

void ComboSliderTest::itemsKeepTheirOrderWithoutSelection()
{
    Load();
    auto* combo = ShownControl<QComboBox>(windowName, QString::fromUtf8(comboName));
    QCOMPARE(Combo().GetSelection(), -1);
    // AddItem returns the new item's index; the second argument becomes the item's data, 0 when
    // left out, as the check on item 3 shows.
    QCOMPARE(Combo().AddItem("Chinese (Mandarin, latin as Pinyin)", 1), 0);
    QCOMPARE(Combo().AddItem("粤语", 2), 1);
    QCOMPARE(Combo().AddItem("", 3), 2);
    QCOMPARE(Combo().AddItem("Afrikaans"), 3);
    QCOMPARE(Combo().GetSelection(), -1);
    QCOMPARE(combo->currentText(), QString());

    QCOMPARE(Combo().GetItemText(0), "Chinese (Mandarin, latin as Pinyin)");
    QCOMPARE(Combo().GetItemText(1), "粤语");
    QCOMPARE(Combo().GetItemText(2), "");
    QCOMPARE(Combo().GetItemText(3), "Afrikaans");
    // Indices 4 and -1 are out of range and read as empty text, like the real empty item 2.
    QCOMPARE(Combo().GetItemText(4), "");
    QCOMPARE(Combo().GetItemText(-1), "");
    QCOMPARE(combo->itemData(1).toInt(), 2);
    QCOMPARE(combo->itemData(3).toInt(), 0);

    // Adding after a selection leaves the selection where it was.
    Combo().SetSelection(1);
    QCOMPARE(Combo().AddItem("Zulu"), 4);
    QCOMPARE(Combo().GetSelection(), 1);
    QVERIFY(!combo->isEditable());
}

void ComboSliderTest::setSelectionClamps_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("selection");
    // The 21 items are labelled -10 to 10, so the index and selection columns count positions, not
    // labels.
    QTest::newRow("first") << 21 << 0 << 0;
    QTest::newRow("last") << 21 << 20 << 20;
    // Indices past the end clamp to the last item, 20; any negative index gives -1.
    QTest::newRow("past the last") << 21 << 21 << 20;
    QTest::newRow("far past the last") << 21 << 1000 << 20;
    QTest::newRow("none") << 21 << -1 << -1;
    QTest::newRow("below none") << 21 << -7 << -1;
    QTest::newRow("empty box, index 0") << 0 << 0 << -1;
    QTest::newRow("empty box, index 5") << 0 << 5 << -1;
    QTest::newRow("empty box, index -3") << 0 << -3 << -1;
}

void ComboSliderTest::setSelectionClamps()
{
    QFETCH(int, items);
    QFETCH(int, index);
    QFETCH(int, selection);
    Load();
    for (int i = 0; i < items; ++i)
        Combo().AddItem(std::to_string(i - 10));
    // Selecting item 3 first shows that each case replaces a real selection; with no items 0 is
    // used, which leaves -1.
    Combo().SetSelection(items > 0 ? 3 : 0);
    Combo().SetSelection(index);
    QCOMPARE(Combo().GetSelection(), selection);
    QCOMPARE(ShownControl<QComboBox>(windowName, QString::fromUtf8(comboName))->currentIndex(), selection);
}

// Field and opened list together take at most 160 pixels, the list below the field.
void ComboSliderTest::openedListHangsBelowTheField()
{
    Load();
    // 40 items need more than the list's height, so the list must scroll.
    for (int i = 0; i < 40; ++i)
        Combo().AddItem("语音 " + std::to_string(i));
    auto* combo = ShownControl<QComboBox>(windowName, QString::fromUtf8(comboName));
    combo->showPopup();
    QWidget* list = combo->view()->window();
    QTRY_VERIFY(list->isVisible());
    // The list's top edge sits exactly at the field's bottom edge in screen coordinates, and with
    // the field it fills the 160 pixels.
    QCOMPARE(list->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y());
    QCOMPARE(list->height(), 160 - combo->height());
    QTRY_VERIFY(combo->view()->verticalScrollBar()->isVisible());
    QStyleOptionViewItem option;
    option.initFrom(combo->view());
    const int styleItemHeight = QStyledItemDelegate().sizeHint(option, combo->model()->index(0, 0)).height();
    // Each row is one pixel taller than the style's own row height for the same item.
    QCOMPARE(combo->view()->sizeHintForRow(0), styleItemHeight + 1);
    combo->hidePopup();
}

void ComboSliderTest::setPositionClampsSilently_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected");
    QTest::newRow("inside") << 37 << 37;
    QTest::newRow("lowest") << 0 << 0;
    QTest::newRow("highest") << 100 << 100;
    QTest::newRow("below") << -5 << 0;
    QTest::newRow("above") << 150 << 100;
}

void ComboSliderTest::setPositionClampsSilently()
{
    QFETCH(int, position);
    QFETCH(int, expected);
    Load();
    // Starting at 50 makes each row a real move, including the clamped ones.
    Slider().SetPosition(50);
    Slider().SetPosition(position);
    QCOMPARE(Slider().GetPosition(), expected);
    QCOMPARE(SliderWidget()->value(), expected);
    // Setting the position from code raises no PositionChanged, even when it clamps.
    QVERIFY(raised_.empty());
}

void ComboSliderTest::keysRaisePositionChanged_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // From 10, arrow keys move by the line step and page keys by the page step; Home and End go to
    // the range's ends.
    QTest::newRow("Right") << 10 << int(Qt::Key_Right) << 11;
    QTest::newRow("Left") << 10 << int(Qt::Key_Left) << 9;
    QTest::newRow("Up") << 10 << int(Qt::Key_Up) << 11;
    QTest::newRow("Down") << 10 << int(Qt::Key_Down) << 9;
    QTest::newRow("PageUp") << 10 << int(Qt::Key_PageUp) << 15;
    QTest::newRow("PageDown") << 10 << int(Qt::Key_PageDown) << 5;
    QTest::newRow("Home") << 10 << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << 10 << int(Qt::Key_End) << 100;
    // At an end the key moves nothing, yet the event is still raised once.
    QTest::newRow("Home at 0 still raises") << 0 << int(Qt::Key_Home) << 0;
    QTest::newRow("Right at 100 still raises") << 100 << int(Qt::Key_Right) << 100;
}

// Raised once per key, with GetPosition already at the new position.
void ComboSliderTest::keysRaisePositionChanged()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    Load();
    Slider().SetPosition(start);
    QTest::keyClick(SliderWidget(), Qt::Key(key));
    QCOMPARE(raised_, std::vector<int> { expected });
    QCOMPARE(Slider().GetPosition(), expected);
}

// Also where the desktop's style would have the slider jump to the click.
void ComboSliderTest::clickBesideTheThumbPages()
{
    // The style is swapped application-wide, so the scope guard puts back the former one by name
    // even when a check returns early.
    const QString formerStyle = QApplication::style()->name();
    QApplication::setStyle(new JumpingSliderStyle(QStyleFactory::create(formerStyle)));
    const auto restoreStyle = qScopeGuard([&formerStyle] { QApplication::setStyle(formerStyle); });
    Load();
    // From 50 a click right of the thumb pages up to 55, then two clicks left of it page down to
    // 50 and 45, instead of jumping to the click.
    Slider().SetPosition(50);
    QSlider* slider = SliderWidget();
    const QRect thumb = SliderThumbRect(slider);
    QTest::mouseClick(
        slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 2, thumb.center().y()));
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(1, thumb.center().y()));
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(1, thumb.center().y()));
    QCOMPARE(raised_, (std::vector<int> { 55, 50, 45 }));
}

void ComboSliderTest::dragRaisesAtEachStepAndAtTheEnd()
{
    Load();
    QSlider* slider = SliderWidget();
    // Pressing on the thumb's centre starts a drag rather than a page step.
    const QPoint grip = SliderThumbRect(slider).center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, grip);
    QVERIFY(slider->isSliderDown());
    const int steps = 4;
    // Each 30-pixel move changes the position, and each change raises one event, rising as the
    // drag goes right.
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(slider, grip + QPoint(step * 30, 0));
    QCOMPARE(raised_.size(), size_t { steps });
    for (size_t i = 1; i < raised_.size(); ++i)
        QVERIFY(raised_[i] > raised_[i - 1]);
    const int end = raised_.back();
    QVERIFY(end > 0);
    // Releasing at the last drag point raises one more event without moving the slider.
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, grip + QPoint(steps * 30, 0));
    QCOMPARE(raised_.size(), size_t { steps + 1 });
    QCOMPARE(raised_.back(), end);
    QCOMPARE(Slider().GetPosition(), end);
}

// QTEST_MAIN builds the application object the widgets need and runs the private slots as tests.
QTEST_MAIN(ComboSliderTest)
#include "ComboSliderTest.moc"

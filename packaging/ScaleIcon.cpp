// Build tool: writes the program's icon at the hicolor theme's smaller sizes.
//
//   scale_icon SOURCE.png OUTPUT_FOLDER SIZE...
//
// writes OUTPUT_FOLDER/SIZExSIZE/apps/texttospeech.png for each size. The source is drawn at 128
// pixels; smaller sizes are averaged down from it, never enlarged.

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: scale_icon SOURCE.png OUTPUT_FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "scale_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0 || size > source.width()) {
            std::fprintf(stderr, "scale_icon: size %s is not between 1 and %d\n", argv[i], source.width());
            return 2;
        }
        const QString folder = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1/apps").arg(size);
        const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !scaled.save(folder + QStringLiteral("/texttospeech.png"))) {
            std::fprintf(stderr, "scale_icon: cannot write the %d-pixel icon\n", size);
            return 1;
        }
    }
    return 0;
}

// kx40t-mkimage: builds an update file from a JSON description, or lists and checks one.
//
//   kx40t-mkimage DESCRIPTION.json OUT.bin   exit 0 when written, 1 on error
//   kx40t-mkimage --inspect FILE             exit 0 when the file loads, 1 when not
//
// Usage errors exit with 2.

#include "tools/ImageDescriptionJson.h"
#include "tools/UpdateFileInspector.h"
#include "tools/UpdateImageWriter.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UpdateFile.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace {

int usage(QTextStream& err)
{
    err << "usage: kx40t-mkimage DESCRIPTION.json OUT.bin\n"
           "       kx40t-mkimage --inspect FILE\n";
    return 2;
}

int build(const QString& descriptionPath, const QString& outPath, QTextStream& out, QTextStream& err)
{
    ImageDescription description;
    QString error;
    if (!readImageDescription(descriptionPath, &description, &error)) {
        err << "kx40t-mkimage: " << error << '\n';
        return 1;
    }
    const QByteArray image = writeUpdateImage(description, &error);
    if (image.isEmpty()) {
        err << "kx40t-mkimage: " << descriptionPath << ": " << error << '\n';
        return 1;
    }
    // Read back what was built, exactly as the updater will.
    UpdateFile check;
    if (!check.loadBytes(image)) {
        err << "kx40t-mkimage: the built image does not load: " << check.errorString() << '\n';
        return 1;
    }
    QSaveFile file(outPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit()) {
        err << "kx40t-mkimage: cannot write " << outPath << ": " << file.errorString() << '\n';
        return 1;
    }
    out << "wrote " << outPath << ": " << image.size() << " bytes, " << check.areaCount() << " areas\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return usage(err);
    if (args.at(0) == QLatin1String("--inspect"))
        return inspectUpdateFile(args.at(1), out) ? 0 : 1;
    if (args.at(0).startsWith(QLatin1Char('-')))
        return usage(err);
    return build(args.at(0), args.at(1), out, err);
}

// Zips a folder of package parts into an .hwpx: hwpx_pack <out.hwpx> <folder> <entry>...
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/hwpx/package.h"
#include "platform/ooxml/package.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: hwpx_pack <out.hwpx> <folder> <entry>...\n");
        return 2;
    }
    try {
        hwpx::pack_folder(args[2], args.mid(3), args[1]);
    } catch (const ooxml::Error& e) {
        std::fprintf(stderr, "hwpx_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}

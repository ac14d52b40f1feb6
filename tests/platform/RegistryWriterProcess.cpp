// A second process for the registry tests: writes DWORD values
// "<tag>0" ... "<tag><count - 1>" one at a time to HKEY_CURRENT_USER\<key> in
// the prefix of WINEPREFIX. Exit code 0 when every write succeeded.
#include "platform/RegistryStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: %s <key> <tag> <count>\n", argv[0]);
        return 2;
    }
    platform::RegistryStore &store = platform::RegistryStore::Instance();
    const int count = arguments[3].toInt();
    for (int i = 0; i < count; ++i) {
        if (!store.WriteValue(platform::RootKey::CurrentUser, arguments[1], arguments[2] + QString::number(i),
                              platform::RegistryValue::FromDword(quint32(i)))) {
            std::fprintf(stderr, "%s\n", qPrintable(store.LastError()));
            return 1;
        }
    }
    return 0;
}

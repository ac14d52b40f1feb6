#include "app/controls/SkinPictures.h"

#include <QPixmap>

#include <QFile>

static void RegisterSkinResources()
{
    // The compiled artwork sits in a static library; nothing else pulls it in.
    Q_INIT_RESOURCE(serravel_skin);
}

QImage LoadSkinPicture(const QString &name)
{
    static const bool registered = (RegisterSkinResources(), true);
    Q_UNUSED(registered);
    return QImage(QStringLiteral(":/skin/") + name);
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const char *name : {SkinNames::Logo, SkinNames::LogoLarge})
        icon.addPixmap(QPixmap::fromImage(LoadSkinPicture(QString::fromLatin1(name))));
    return icon;
}

/*
 * Turns exception types into short class names with the C++ ABI demangler. It takes the message
 * from the program's own Exception or else from what().
 */
#include "platform/Exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

QString ClassNameOf(const std::type_info &type)
{
    const char *mangled = type.name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                                &std::free);
    // When demangling fails, the mangled name is used as it is.
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // Messages name the class as the user knows it, without its namespace.
    const qsizetype separator = name.lastIndexOf(QStringLiteral("::"));
    // Example: platform::ENotEnoughRoom gives ENotEnoughRoom.
    return separator < 0 ? name : name.mid(separator + 2);
}

QString ExceptionClassName(const std::exception &error)
{
    return ClassNameOf(typeid(error));
}

QString ExceptionMessage(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->Message();
    return QString::fromLocal8Bit(error.what());
}

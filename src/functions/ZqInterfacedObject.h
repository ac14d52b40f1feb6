#pragma once

// Base of objects that are handed around through interfaces (abstract
// classes) but owned and destroyed by exactly one owner: an interface
// reference never keeps the object alive or frees it. Asking for an interface
// is a dynamic_cast, which gives null when the class does not implement it.
class TZqInterfacedObject
{
public:
    TZqInterfacedObject() = default;
    virtual ~TZqInterfacedObject() = default;

    TZqInterfacedObject(const TZqInterfacedObject &) = delete;
    TZqInterfacedObject &operator=(const TZqInterfacedObject &) = delete;

    template <typename Interface>
    Interface *QueryInterface()
    {
        return dynamic_cast<Interface *>(this);
    }
};

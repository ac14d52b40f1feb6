#pragma once

#include <memory>
#include <vector>

class TAppProfile;

// The ordered profiles of a target application. The list owns them: `Clear`
// and the destructor free every profile it holds.
class TAppProfileList
{
public:
    TAppProfileList();
    ~TAppProfileList();

    TAppProfileList(const TAppProfileList &) = delete;
    TAppProfileList &operator=(const TAppProfileList &) = delete;

    void Add(std::unique_ptr<TAppProfile> profile);
    void Clear();

    // Raises EAssertionFailed for an index outside the list.
    TAppProfile &GetProfile(int index) const;
    int GetCount() const;

private:
    std::vector<std::unique_ptr<TAppProfile>> m_profiles;
};

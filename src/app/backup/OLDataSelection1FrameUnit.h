#pragma once

#include "app/backup/DataSelectionFrameUnit.h"

#include <array>

// The Outlook category page: a check box for each of the categories 1 to 29,
// in six groups.
class TOLDataSelection1Frame : public TDataSelectionFrame
{
    Q_OBJECT

public:
    explicit TOLDataSelection1Frame(QWidget *parent = nullptr);

    void ApplyTexts() override;
    // False disables and unticks the account boxes (accounts, categories,
    // program settings), which need the same Outlook version on both sides.
    void EnableAccountCategories(bool enable) override;
    // Captions of the boxes whose content depends on the Windows and Office version.
    void SetVersionCaptions(TWindowsVersion windowsVersion, TOfficeVersion officeVersion);

    QLabel *GroupAddressesLb;
    QLabel *GroupAccountsLb;
    QLabel *GroupUserDataLb;
    QLabel *GroupUISettingsLb;
    QLabel *GroupAdditionalDataLb;
    QLabel *GroupExternalDataLb;

protected:
    void BuildCheckBoxList() override;

private:
    static constexpr int BoxCount = 30; // index 0, the data files, has its own page
    std::array<QCheckBox *, BoxCount> m_boxes{};
    std::array<QLabel *, 6> m_groupLabels{}; // in the order of the group table
};

/*
 * Holds the wizard's layout settings as plain fields with defaults. Each setter goes through
 * Store, which writes the field and then calls OnChange if one is set. No check is made for an
 * unchanged value, so setting the same value again still fires OnChange, and setting several
 * values fires once per setter.
 */
#pragma once

#include "app/controls/ZqWizardTypes.h"

// The wizard's look: button order, counter, bevels and header offsets.
// Every setter stores the value and then reports the change.
class TZqWizardDesignProperties
{
public:
    TButtonSortStyle ButtonSortStyle() const { return m_buttonSortStyle; }
    void SetButtonSortStyle(TButtonSortStyle value) { Store(m_buttonSortStyle, value); }
    bool ShowPageCounter() const { return m_showPageCounter; }
    void SetShowPageCounter(bool value) { Store(m_showPageCounter, value); }
    TPanelBevelSet PanelBevels() const { return m_panelBevels; }
    void SetPanelBevels(TPanelBevelSet value) { Store(m_panelBevels, value); }
    bool HeaderIconLeft() const { return m_headerIconLeft; }
    void SetHeaderIconLeft(bool value) { Store(m_headerIconLeft, value); }
    int HeaderIconOffsetX() const { return m_headerIconOffsetX; }
    void SetHeaderIconOffsetX(int value) { Store(m_headerIconOffsetX, value); }
    int HeaderIconOffsetY() const { return m_headerIconOffsetY; }
    void SetHeaderIconOffsetY(int value) { Store(m_headerIconOffsetY, value); }
    int TitleOffsetX() const { return m_titleOffsetX; }
    void SetTitleOffsetX(int value) { Store(m_titleOffsetX, value); }
    int TitleOffsetY() const { return m_titleOffsetY; }
    void SetTitleOffsetY(int value) { Store(m_titleOffsetY, value); }
    int SubTitleOffsetX() const { return m_subTitleOffsetX; }
    void SetSubTitleOffsetX(int value) { Store(m_subTitleOffsetX, value); }
    int SubTitleOffsetY() const { return m_subTitleOffsetY; }
    void SetSubTitleOffsetY(int value) { Store(m_subTitleOffsetY, value); }
    // Kept for the forms that set it; the Help button is always shown.
    bool ShowHelpButton() const { return m_showHelpButton; }
    void SetShowHelpButton(bool value) { Store(m_showHelpButton, value); }

    // Receives this object as sender. While it is empty, the setters only store.
    std::function<void(TZqWizardDesignProperties *sender)> OnChange;

private:
    template <typename T>
    void Store(T &field, const T &value)
    {
        // Assigns before notifying, so a listener reading the getters inside OnChange already sees
        // the new value.
        field = value;
        if (OnChange)
            OnChange(this);
    }

    // By default Cancel is placed at the right.
    TButtonSortStyle m_buttonSortStyle = bssCancelRight;
    bool m_showPageCounter = true;
    // All three bevels are on by default, which is the bit value 0x7.
    TPanelBevelSet m_panelBevels = pbHeader | pbMain | pbButton;
    bool m_headerIconLeft = false;
    int m_headerIconOffsetX = 0;
    int m_headerIconOffsetY = 0;
    // The title sits at (8, 8) and the subtitle at (8, 32): same x, 24 lower.
    int m_titleOffsetX = 8;
    int m_titleOffsetY = 8;
    int m_subTitleOffsetX = 8;
    int m_subTitleOffsetY = 32;
    bool m_showHelpButton = true;
};

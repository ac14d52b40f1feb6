/*
 * Shared wizard types: flag enums with Qt flag sets, so values combine with | into TPanelBevelSet
 * and TZqWizardButtonTypeSet, plus the callback shapes the wizard's events use.
 */
#pragma once

#include <QFlags>
#include <QString>

#include <functional>

// A forward declaration is enough, since the callbacks only pass QObject pointers.
class QObject;

enum TPanelBevels { pbHeader = 0x1, pbMain = 0x2, pbButton = 0x4 };
Q_DECLARE_FLAGS(TPanelBevelSet, TPanelBevels)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPanelBevelSet)

enum TButtonSortStyle { bssCancelRight, bssCancelMiddle };

// A single bit stands for both Next and Finish.
enum TZqWizardButtonType { wbtBack = 0x1, wbtNextOrFinish = 0x2, wbtCancel = 0x4 };
Q_DECLARE_FLAGS(TZqWizardButtonTypeSet, TZqWizardButtonType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TZqWizardButtonTypeSet)

// Veto event: Cancel enters as false; a handler sets it to stop the step.
using TZqWizardClickEvent = std::function<void(QObject *sender, bool &cancel)>;
using TZqWizardNotifyEvent = std::function<void(QObject *sender)>;
using TZqWizardHelpClick = std::function<void(QObject *sender, int pageIndex, const QString &helpUrl)>;

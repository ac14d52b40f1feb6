#include "ScreenshotSupport.h"
#include "TranslationTestSupport.h"

#include "app/OptionsManager.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

void Save(QWidget &window, const QString &fileName)
{
    const QString path = SaveArtefact(Screenshot(window), fileName);
    std::cout << "screenshot: " << path.toStdString() << std::endl;
}

// Every single-line label that is shown has room for its whole text.
void ExpectLabelsFit(const QWidget &window)
{
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty())
            EXPECT_GE(label->width(), label->sizeHint().width())
                << label->objectName().toStdString() << " cuts \"" << label->text().toStdString() << '"';
}

TEST(Screenshot, EveryFormAfterTheTranslation)
{
    TranslatedProgram program;
    TBackupAppMainForm &mainForm = program.mainForm;
    mainForm.show();
    Save(mainForm, QStringLiteral("translated-main-menu.png"));
    ExpectLabelsFit(mainForm);

    for (QMenu *menu : {mainForm.ProgramMenuPopUp, mainForm.HelpMenuPopUp, mainForm.ExtrasMenuPopUp}) {
        menu->popup(mainForm.mapToGlobal(QPoint(12, 40)));
        Save(*menu, QStringLiteral("translated-%1.png").arg(menu->objectName()));
        menu->hide();
    }

    mainForm.UpdateAssistantPanel->show();
    mainForm.UpdateAssistantPanel->raise();
    Save(mainForm, QStringLiteral("translated-update-panel.png"));
    ExpectLabelsFit(mainForm);
    mainForm.UpdateAssistantPanel->hide();

    program.infoScreen.show();
    Save(program.infoScreen, QStringLiteral("translated-info-screen.png"));
    ExpectLabelsFit(program.infoScreen);
    program.infoScreen.hide();

    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &program.optionsForm || !program.optionsForm.isVisible())
            return;
        poll.stop();
        Save(program.optionsForm, QStringLiteral("translated-options.png"));
        shown = true;
        program.optionsForm.reject();
    });
    poll.start();
    program.manager->OptionsManager()->ShowDialog();
    EXPECT_TRUE(shown);
}

} // namespace

#pragma once

#include "app/options/KelOptionsFormUnit.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/KelInfoScreenFormUnit.h"
#include "app/translation/TranslationManager.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"

#include <QStringList>

#include <memory>

// The program started on the sample machine with every form a user sees;
// its start ran the translation.
struct TranslatedProgram
{
    TranslatedProgram();
    ~TranslatedProgram();

    QObject *Form(TTranslationManager::TForm form);

    fixtures::SampleMachine machine;
    fixtures::ScopedRecording recording;
    TBackupAppMainForm mainForm;
    TKelOptionsForm optionsForm{&mainForm};
    TKelInfoScreenForm infoScreen{&mainForm};
    std::unique_ptr<TBackupAppManager> manager;
};

// What a row's target of `component` shows now.
QString CaptionOf(const QObject &component, TTranslationTarget target);

// Every text that `root` and the controls on it show, or show once the
// user opens them: captions, labels, tabs, menu items, wizard titles, hints
// and list items.
QStringList ShownTexts(const QObject &root);

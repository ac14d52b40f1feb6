#pragma once

class QWidget;
class TZqKelWizard;

// Builds the main window's restore wizard: its four pages (backup file and
// target profile, data files, categories, the run) with every control the
// restore manager finds by name, captioned from the string table.
TZqKelWizard *CreateRestoreWizard(QWidget *parent);

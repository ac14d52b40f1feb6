#pragma once

#include "functions/ZqFormat.h"

#include <QFlags>
#include <QString>

class TStringTable;

enum TGlobalStringDecoration {
    gsdUpperFirst = 0x1,
    gsdColon = 0x2,
    gsdBlank = 0x4,
    gsdQuoted = 0x8,
};
Q_DECLARE_FLAGS(TGlobalStringDecorations, TGlobalStringDecoration)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGlobalStringDecorations)

// The text of a numbered text, formatted with the arguments when there are
// any, then decorated. Raises Exception for an ID without text. A format
// error is shown to the user and the raw text is returned undecorated.
QString LoadGlobalString(TGlobalStringDecorations decorations, int id, const FormatArgs &args);

// The same lookup in another table.
QString LoadGlobalString(const TStringTable &table, TGlobalStringDecorations decorations, int id,
                         const FormatArgs &args);

QString GlobalString(int id);
QString GlobalStringFmt(int id, const FormatArgs &args);
QString GlobalStringDecorated(TGlobalStringDecorations decorations, int id);

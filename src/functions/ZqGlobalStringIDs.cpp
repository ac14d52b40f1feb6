/*
 * Looks up numbered texts in a string table, formats them with Format when there are arguments,
 * and then decorates them. Every short wrapper goes to the program's table through the one lookup
 * routine.
 */
#include "functions/ZqGlobalStringIDs.h"

#include "functions/StringTable.h"
#include "platform/UserInteraction.h"

namespace {

// The string resource loader delivers at most this many characters.
constexpr qsizetype kMaxTextLength = 2047;

// Decorations apply in a fixed order: first letter upper case, then colon, then blank, then quotes
// around it all. So "name" with every flag gives "\"Name: \"". Only ASCII a to z are capitalized.
QString Decorate(QString text, TGlobalStringDecorations decorations)
{
    if (decorations.testFlag(gsdUpperFirst) && !text.isEmpty() && text.at(0) >= u'a' && text.at(0) <= u'z')
        text[0] = QChar(text.at(0).unicode() - u'a' + u'A');
    if (decorations.testFlag(gsdColon))
        text += u':';
    if (decorations.testFlag(gsdBlank))
        text += u' ';
    if (decorations.testFlag(gsdQuoted))
        text = u'"' + text + u'"';
    return text;
}

} // namespace

QString LoadGlobalString(const TStringTable &table, TGlobalStringDecorations decorations, int id,
                         const FormatArgs &args)
{
    // A longer text is cut to the loader's limit before it is formatted.
    const QString text = table.Text(id).left(kMaxTextLength);
    // An empty text counts as missing and raises, naming the ID.
    if (text.isEmpty())
        throw Exception(QStringLiteral("Kein String mit ID %1 vorhanden!\r\r0").arg(id));
    // Without arguments Format is skipped, so "%%" and any placeholders stay as written.
    if (args.empty())
        return Decorate(text, decorations);
    try {
        return Decorate(Format(text, args), decorations);
    } catch (const EConvertError &error) {
        platform::Interaction().ShowMessage(QStringLiteral("Fehler bei der String-Formatierung:\r\r") +
                                            error.Message());
        return text;
    }
}

QString LoadGlobalString(TGlobalStringDecorations decorations, int id, const FormatArgs &args)
{
    return LoadGlobalString(TStringTable::Program(), decorations, id, args);
}

QString GlobalString(int id)
{
    return LoadGlobalString({}, id, {});
}

QString GlobalStringFmt(int id, const FormatArgs &args)
{
    return LoadGlobalString({}, id, args);
}

QString GlobalStringDecorated(TGlobalStringDecorations decorations, int id)
{
    return LoadGlobalString(decorations, id, {});
}

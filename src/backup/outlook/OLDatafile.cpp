/*
 * Builds the texts of the data-file restore-mapping table by looking each one up by number in the
 * program's translated texts, one call per field, and returns them by value.
 */
#include "backup/outlook/OLDatafile.h"

#include "functions/ZqGlobalStringIDs.h"

TODRMTexts LoadODRMTexts()
{
    TODRMTexts texts;
    texts.DataFilesCaption = GlobalString(1172);
    texts.ActionCaption = GlobalString(1171);
    texts.TargetCaption = GlobalString(22406);
    texts.PSTHeadline = GlobalString(22032);
    texts.PSTDescription = GlobalString(22408);
    texts.OSTHeadline = GlobalString(22034);
    texts.OSTDescription = GlobalString(22409);
    texts.DatabaseHeadline = GlobalString(22029);
    texts.DatabaseDescription = GlobalString(22410);
    texts.NoRestore = GlobalString(22400);
    texts.Unzip = GlobalString(22401);
    texts.Insert = GlobalString(22402);
    texts.InsertAsDefault = GlobalString(22403);
    texts.ReplaceExisting = GlobalString(22404);
    texts.NoTargetFile = GlobalString(22407);
    texts.SelectTargetFile = GlobalString(22405);
    // This field alone keeps the bare text number instead of the looked-up text, in line with its
    // integer type in the struct.
    texts.IncompleteSelectionMessage = 22155;
    texts.OriginalPathCaption = GlobalString(1174);
    texts.FileSizeCaption = GlobalString(1117);
    texts.CommentCaption = GlobalString(1091);
    return texts;
}

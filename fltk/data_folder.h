// Where the viewer reads its pictures from.
#pragma once

// Makes dataFolder the current folder when the current one holds none of the
// four pictures; a folder holding any of them is kept, so a user's own
// pictures win. Stays put when dataFolder cannot be entered.
void enterDataFolderWithoutPictures(const char* dataFolder);

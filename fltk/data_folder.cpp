#include "fltk/data_folder.h"

#include "image/texture_lists.h"

#include <sys/stat.h>
#include <unistd.h>

void enterDataFolderWithoutPictures(const char* dataFolder)
{
    // Any entry of a picture's name counts, whatever it is: the folder is
    // then the user's choice, and an unreadable picture shows as it does
    // everywhere else.
    for (const char* name : textureFileNames) {
        struct stat entry;
        if (lstat(name, &entry) == 0)
            return;
    }
    if (chdir(dataFolder) != 0)
        return;  // the pictures stay missing, as they would without this step
}

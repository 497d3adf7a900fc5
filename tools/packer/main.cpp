// Writes an archive bundle from a folder (see FolderPacker.h).

#include "FolderPacker.h"

int main(int argc, char** argv)
{
    return Zenvar::Tools::RunPacker(std::vector<std::string>(argv + 1, argv + argc));
}

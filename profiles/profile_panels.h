// Shared by the profile and preset panels and their rename and delete.
#pragma once

namespace tk {
class ListBox;
class FileList;
}  // namespace tk

namespace vp {

class velmira;

// Empties `list`, reads the program folder into `files` again and lists each file's description (its first
// field); entry i belongs to file i. Returns the number of files.
int fill_file_list(velmira& w, tk::ListBox* list, tk::FileList& files);

}  // namespace vp

#pragma once
// Text and folder helpers of the geometry library: the category/part name list file, the listing of
// sub-folders and PNG pictures, and the parsing of one OBJ face line into a triangle fan.
#include "platform/CString.h"
#include "qorb/Math.h"
#include "qorb/cvector.h"

#include <string>

// Reads the list file: "CATEGORYLIST", category names, "PARTLIST", part names (GB18030 on disk,
// UTF-8 in memory). False, with both lists untouched, when the file cannot be read.
bool GetCategoryAndPartName(const char* path, qorb::cvector<CString>& categories, qorb::cvector<CString>& parts);
// Writes the list file with CRLF line ends, replacing the old file only once the new one is complete.
// False, writing nothing, when the file cannot be written or a name would not read back as itself (a
// line break in it, or a marker word at its start).
bool UpdateCategoryAndPartName(const char* path, const qorb::cvector<CString>& categories,
                               const qorb::cvector<CString>& parts);
// Sub-folders (".svn" left out) and ".png" files (any case) of the folder, by name.
void GetSubFolder(CString folder, qorb::cvector<CString>& subfolders, qorb::cvector<CString>& pictures);

// One OBJ face line ("f" then index groups v, v/vt, v/vt/vn or v//vn separated by blanks or tabs) as
// a fan of triangles from its first index, repeated indices taken once; the indices are returned as
// written, counted from 1. Returns the triangle count; 0, with tris untouched, for fewer than three
// distinct indices or for a line that is refused: an index token longer than 11 characters, an index
// that is not a number, is 0, is negative (relative) or does not fit in 32 bits.
int GetFaceNumber(const char* line, qorb::cvector<qorb::IntVec3>& tris);
// As above for a file of which vertexCount vertices have been read: relative indices (-1 is the last
// vertex read) are turned into absolute ones, and an index beyond vertexCount refuses the line.
// error (when given) receives the reason a line was refused, and is emptied otherwise.
int GetFaceNumber(const char* line, qorb::cvector<qorb::IntVec3>& tris, int vertexCount, std::string* error);

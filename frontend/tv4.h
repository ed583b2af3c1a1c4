// The compound-file container of the model document: one "Contents" stream inside an OLE
// structured-storage file. Flat files read as one stream holding the whole file.
#pragma once
#include <string>

// ReadContentsStream - the document's stream out of a file's bytes: the "Contents" stream
// of a compound file (false when a compound file has none or is damaged), or, for any other
// file, the bytes themselves (*compound false).
bool ReadContentsStream(const std::string& file, std::string* stream, bool* compound, std::string* error);

// BuildCompoundFile - a compound file whose "Contents" stream holds the given bytes.
bool BuildCompoundFile(const std::string& stream, std::string* file, std::string* error);

// The compound-file container over libgsf. Kept free of Qt headers: glib and Qt both claim
// some of the same words.
#include "tv4.h"
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <cstring>

namespace {
// Name of the single stream that ReadContentsStream looks up and BuildCompoundFile creates.
const char kStreamName[] = "Contents";
// Compared with the first 8 bytes of the input; a match makes ReadContentsStream treat the input
// as a compound file.
const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Both public functions call this first, so gsf_init runs once, before their first libgsf call.
void initOnce() {
    static bool done = false;
    if (!done) { gsf_init(); done = true; }
}

// Holds one GObject reference and drops it with g_object_unref when the scope ends, so every early
// return releases what was made. A null pointer is accepted and ignored. Copying is deleted so
// each reference is dropped only once.
template <class T> struct Ref {
    T* p;
    explicit Ref(T* q) : p(q) {}
    ~Ref() { if (p) g_object_unref(p); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};
}  // namespace

bool ReadContentsStream(const std::string& file, std::string* stream, bool* compound, std::string* error) {
    initOnce();
    stream->clear();
    *compound = file.size() >= 8 && std::memcmp(file.data(), kSignature, 8) == 0;
    // A flat file is its own stream; error is left untouched.
    if (!*compound) { *stream = file; return true; }
    // FALSE tells libgsf not to free the buffer. The buffer stays owned by file, which outlives
    // this input.
    Ref<GsfInput> in(gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()),
                                          static_cast<gsf_off_t>(file.size()), FALSE));
    GError* err = nullptr;
    // If the memory input could not be made, ole stays null and the damaged-file branch below
    // reports the default message.
    Ref<GsfInfile> ole(in.p ? gsf_infile_msole_new(in.p, &err) : nullptr);
    if (!ole.p) {
        *error = err && err->message ? err->message : "The compound file is damaged.";
        if (err) g_error_free(err);
        return false;
    }
    Ref<GsfInput> child(gsf_infile_child_by_name(ole.p, kStreamName));
    if (!child.p) { *error = "The compound file holds no document stream."; return false; }
    const gsf_off_t size = gsf_input_size(child.p);
    // A negative size is treated as an unreadable stream.
    if (size < 0) { *error = "The document stream cannot be read."; return false; }
    stream->resize(static_cast<size_t>(size));
    // The string is resized first and then filled in place. A zero-length stream skips the read
    // and yields an empty stream with true.
    if (size > 0 && !gsf_input_read(child.p, static_cast<size_t>(size), reinterpret_cast<guint8*>(&(*stream)[0]))) {
        // Cleared so a failed read never leaves partial bytes for the caller.
        stream->clear();
        *error = "The document stream cannot be read.";
        return false;
    }
    return true;
}

bool BuildCompoundFile(const std::string& stream, std::string* file, std::string* error) {
    initOnce();
    file->clear();
    Ref<GsfOutput> mem(gsf_output_memory_new());
    if (!mem.p) { *error = "No memory for the compound file."; return false; }
    bool ok = false;
    {
        Ref<GsfOutfile> ole(gsf_outfile_msole_new(mem.p));
        if (!ole.p) { *error = "The compound file cannot be made."; return false; }
        Ref<GsfOutput> child(gsf_outfile_new_child(ole.p, kStreamName, FALSE));
        ok = child.p && gsf_output_write(child.p, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
        // The close comes first in the expression, so it runs even after a failed write, and ok
        // keeps any earlier failure.
        if (child.p) ok = gsf_output_close(child.p) && ok;
        // Closing ole writes the container's structure into mem, so mem is complete only after
        // this.
        ok = gsf_output_close(GSF_OUTPUT(ole.p)) && ok;
    }
    if (!ok) { *error = "The document stream cannot be written."; return false; }
    const gsf_off_t size = gsf_output_size(mem.p);
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem.p));
    if (size > 0 && bytes) file->assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    // A missing buffer or a zero size is treated as failure.
    if (file->empty()) { *error = "The compound file cannot be made."; return false; }
    return true;
}

// FormatMessageA over the system's message table (the codes this subset reports, in English).
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/windows_api.h"

namespace {

// One row of the table. The text has no line ending, since Render adds one according to the flags.
struct SystemMessage {
    DWORD code;
    const char* text;
};

constexpr SystemMessage kSystemMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {WAIT_TIMEOUT, "The wait operation timed out."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_INVALID_HOOK_HANDLE, "Invalid hook handle."},
    {ERROR_TLW_WITH_WSCHILD, "Cannot create a top-level child window."},
    {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist."},
    {ERROR_CLASS_HAS_WINDOWS, "Class still has open windows."},
    {ERROR_INVALID_INDEX, "Invalid index."},
    {ERROR_HOOK_NEEDS_HMOD, "Cannot set nonlocal hook without a module handle."},
    {ERROR_INVALID_THREAD_ID, "Invalid thread identifier."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND,
     "The specified resource type cannot be found in the image file."},
    {ERROR_NOT_ENOUGH_QUOTA, "Not enough quota is available to process this command."},
};

// Scans from the top, so the order of the rows does not matter while each code has one row. Null
// for a code without a row.
const char* FindSystemMessage(DWORD code) {
    for (const SystemMessage& message : kSystemMessages) {
        if (message.code == code) {
            return message.text;
        }
    }
    return nullptr;
}

// Compares the primary language only, so regional variants of English pass: 0x0409 has the primary
// language 0x09, which is LANG_ENGLISH. An id of 0 is neutral.
bool IsEnglishOrNeutral(DWORD language) {
    const WORD primary = PRIMARYLANGID(language);
    return primary == LANG_NEUTRAL || primary == LANG_ENGLISH;
}

// The message as the table holds it: one line ending in CR LF, or without line breaks at all when
// the caller asks for no width restriction on output lines (FORMAT_MESSAGE_MAX_WIDTH_MASK).
std::string Render(const char* text, DWORD flags) {
    std::string rendered = text;
    // The mask covers several bits, and all of them must be set. A smaller width is ignored and
    // gets the line ending just as width 0 does.
    if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != FORMAT_MESSAGE_MAX_WIDTH_MASK) {
        rendered += "\r\n";
    }
    return rendered;
}

// Returns the 0 by which FormatMessageA reports failure, so the error can be set and returned in
// one statement.
DWORD Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace

extern "C" {

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD languageId,
                            LPSTR buffer, DWORD size, va_list* /*arguments*/) {
    // The system table is the only source. Asking for a string or a module is refused even
    // together with FORMAT_MESSAGE_FROM_SYSTEM.
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 ||
        (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) != 0) {
        return Fail(ERROR_CALL_NOT_IMPLEMENTED);
    }
    if (buffer == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!IsEnglishOrNeutral(languageId)) {
        return Fail(ERROR_RESOURCE_LANG_NOT_FOUND);
    }
    const char* text = FindSystemMessage(messageId);
    if (text == nullptr) {
        return Fail(ERROR_MR_MID_NOT_FOUND);
    }
    const std::string rendered = Render(text, flags);
    // Leaves out the terminator, as the returned count does. "Access is denied." has 17
    // characters, with CR LF 19, and so needs a buffer of 20.
    const DWORD length = static_cast<DWORD>(rendered.size());
    char* target = buffer;
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        // Here `size` is a minimum: for a length of 19, a size of 0 allocates 20 bytes and a size
        // of 100 allocates 100.
        const size_t capacity = size > length ? size : length + 1;
        // In this mode `buffer` is really the address of a char pointer, which receives the new
        // block. The caller owns the block and releases it with LocalFree.
        target = static_cast<char*>(std::malloc(capacity));
        if (target == nullptr) {
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        *reinterpret_cast<char**>(buffer) = target;
    } else if (size < length + 1) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(target, rendered.c_str(), length + 1);
    return length;
}

// Counterpart of the malloc in FormatMessageA, so the two must keep using the same allocator. Null
// is accepted, and the null result means success.
HLOCAL WINAPI LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}
}

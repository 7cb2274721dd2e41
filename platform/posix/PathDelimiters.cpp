/*
 * Makes the slash the only folder delimiter on this platform.
 */
#include "platform/PathText.h"

namespace platform {

const char16_t PathDelim = u'/';

const Text ProgramExtension = u"";

bool IsFolderDelimiter(char16_t AChar) { return AChar == u'/'; }

}  // namespace platform

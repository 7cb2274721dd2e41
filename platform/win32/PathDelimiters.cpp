#include "platform/PathText.h"

namespace platform {

const char16_t PathDelim = u'\\';

const Text ProgramExtension = u".exe";

// Windows takes "/" for "\\" too: a settings value may be written either way.
bool IsFolderDelimiter(char16_t AChar) { return AChar == u'\\' || AChar == u'/' || AChar == u':'; }

}  // namespace platform

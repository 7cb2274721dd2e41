/*
 * Words file problems as whole sentences: each reason brings its own full stop, since the message
 * adds none.
 */
#include "platform/FileProblems.h"

#include "core/Format.h"

namespace platform {

Text CannotOpenFileText(const Text& APath, const Text& AReason) {
  return Format(u"Cannot open file \"%s\". %s", {APath, AReason});
}

Text NotARegularFileText() { return u"It is not a regular file."; }

Text IsAFolderText() { return u"It is a folder."; }

}  // namespace platform

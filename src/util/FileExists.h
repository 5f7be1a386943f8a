#pragma once
// Whether a file matches a path (wildcards * and ? allowed in the file name, folders do
// not count). A blank path answers false at once. A path whose folder does not exist,
// and any other failure of the file system, is shown to the user in a box and answers
// false.

#include <QString>

namespace kalmor {

bool FileExists(const QString& path);

} // namespace kalmor

// Unpacks zip archives into folders. Entry names decide where files go, so an entry whose name could
// lead outside the target folder is never written.
#pragma once

class UCFilePath;

// 1 when every entry was extracted into destination (created when missing); 0 when the archive cannot
// be opened or any entry failed. A file that could not be written completely is removed.
int ucUnzip(const UCFilePath &zipFile, const UCFilePath &destination);
// For a file with the extension "zip": extracts it into a new folder named after it beside it (or, when
// that cannot be made, in fallbackFolder) and answers 1 with extractedFolder set; 0 otherwise, and a
// folder made for a failed extraction is removed.
int ucIsZipFileUnzip(const UCFilePath &file, UCFilePath &extractedFolder, const UCFilePath *fallbackFolder);

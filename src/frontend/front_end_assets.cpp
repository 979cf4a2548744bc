/*
 * LoadBackground opens one fixed path and either loads it in the chosen pixel format or empties
 * the image and logs. ReadWholeFile reads up to a byte cap and logs when the cap is reached.
 */
#include "frontend/front_end_assets.h"

#include <vector>

#include "foundation/output_stream.h"

namespace Bounzel {

bool LoadBackground(Norv::CDrive& drive, Norv::CImage& image, bool keepPalette) {
    auto file = drive.OpenFile("/system/background.png", Norv::kModeRead);
    // keepPalette keeps the stored format; otherwise it is converted to BGRA_8888.
    if (file->IsOpen() && image.Load(*file, keepPalette ? Norv::kPixelFormatAsStored : Norv::BGRA_8888)) return true;
    Norv::LogLine("Background 'system/background.png' could not be loaded: the screen stays black behind");
    image.Destroy();
    return false;
}

Norv::CString ReadWholeFile(Norv::CFile& file, uint32_t maxBytes) {
    std::vector<uint8_t> bytes;
    file.ReadAll(bytes, maxBytes);
    // Reaching the cap is taken as cut off, so a file exactly maxBytes long also logs.
    if (bytes.size() >= maxBytes)
        Norv::LogLine(Norv::CString("'") + file.GetPath().View() + "' is too large: only its beginning is read");
    return Norv::CString(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace Bounzel

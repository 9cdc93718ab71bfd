#include "demo/fontfile.h"

#include <filesystem>
#include <system_error>

std::vector<std::string> FontFileCandidates(const std::string& exePath) {
    std::vector<std::string> candidates{kFontFileName};
    if (exePath.empty()) return candidates;
    // Paths are derived from where the program runs, never from where it was
    // built, so a copied or installed program finds its own font.
    const std::filesystem::path dir = std::filesystem::path(exePath).parent_path();
    candidates.push_back((dir / kFontFileName).string());
    candidates.push_back((dir / ".." / "share" / "kovtools" / kFontFileName).string());
    return candidates;
}

std::string CurrentExecutablePath() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

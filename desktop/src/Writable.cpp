/*
 * Settles on one folder in the constructor: the given one first, then a temporary one, then the
 * user's data folder. Either path_ or error_ is filled, which is what ok() relies on.
 */
#include "Writable.hpp"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace desk {

namespace fs = std::filesystem;

namespace {
std::string withSlash(std::string p) {
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}
}  // namespace

WritableDir::WritableDir(const std::optional<std::string>& given, bool temporary) {
    std::error_code ec;
    if (given) {
        fs::create_directories(*given, ec);
        // The folder's presence decides, not ec: one that already existed passes, a plain file of
        // that name does not.
        if (!fs::is_directory(*given)) {
            error_ = "the writable folder \"" + *given + "\" cannot be made";
            return;
        }
        path_ = withSlash(*given);
        return;
    }
    if (temporary) {
        std::string pattern = (fs::temp_directory_path(ec) / "picturebook-XXXXXX").string();
        // mkdtemp() writes the real name over the X's in place, so pattern holds the finished path
        // afterwards.
        if (!mkdtemp(pattern.data())) {
            error_ = "cannot make a temporary folder";
            return;
        }
        path_ = withSlash(pattern);
        remove_ = true;
        return;
    }
    char* pref = SDL_GetPrefPath("picturebook", "moon-festival");
    if (!pref) {
        error_ = std::string("cannot find the user's data folder: ") + SDL_GetError();
        return;
    }
    path_ = withSlash(pref);
    SDL_free(pref);
}

WritableDir::~WritableDir() {
    // Only the temporary folder made here is removed. The error code keeps a failed removal from
    // throwing out of the destructor.
    if (!remove_) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace desk

// Assets named by path under assets/: loaded once, shared by every reference; safe to load
// from a scene-reading worker while the main thread loads too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace fd {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& path() const { return path_; }  // relative to the asset root

private:
    friend class Assets;
    std::string path_;
};

template <class T>
using AssetPtr = std::shared_ptr<T>;

class Assets {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& file, std::string& error)>;

    static void register_kind(const std::type_info& type, const char* kind_name, Loader load);
    static const char* kind_name(const std::type_info& type);

    // Loads (or returns the cached) asset of `type` at `path` under the asset root.
    // On failure returns nullptr and says why in `error`.
    static std::shared_ptr<Asset> load(const std::type_info& type, const std::string& path,
                                       std::string& error);
    template <class T>
    static AssetPtr<T> load(const std::string& path, std::string& error) {
        return std::static_pointer_cast<T>(load(typeid(T), path, error));
    }

    static const std::string& root();
    static void set_root(std::string dir);
    static void clear_cache();
    // Changes whenever the cache is emptied, so what holds assets loaded before can tell.
    static uint64_t generation();
};

template <class T>
struct AssetKindRegistration {
    explicit AssetKindRegistration(const char* name) {
        Assets::register_kind(typeid(T), name, [](const std::string& file, std::string& error) {
            return std::static_pointer_cast<Asset>(T::load(file, error));
        });
    }
};

// T provides `static std::shared_ptr<T> load(const std::string& file, std::string& error)`.
#define FD_REGISTER_ASSET(T, kind_name) \
    static ::fd::AssetKindRegistration<T> fd_asset_registration_##T{kind_name}

}  // namespace fd

// Loading libcurl by name and initialising it once.
#include "send/curl_library.h"

#include <QCoreApplication>
#include <dlfcn.h>
#include <future>
#include <mutex>

namespace curllib {
namespace {

template <typename F> bool bind(void* library, const char* name, F*& slot) {
    slot = reinterpret_cast<F*>(dlsym(library, name));
    return slot != nullptr;
}

const Api* load() {
    static Api api;
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    const bool complete =
        bind(library, "curl_global_init", api.global_init) &&
        bind(library, "curl_easy_init", api.easy_init) &&
        bind(library, "curl_easy_setopt", api.easy_setopt) &&
        bind(library, "curl_easy_perform", api.easy_perform) &&
        bind(library, "curl_easy_getinfo", api.easy_getinfo) &&
        bind(library, "curl_easy_cleanup", api.easy_cleanup) &&
        bind(library, "curl_easy_strerror", api.easy_strerror) &&
        bind(library, "curl_slist_append", api.slist_append) &&
        bind(library, "curl_slist_free_all", api.slist_free_all) &&
        bind(library, "curl_url", api.url) && bind(library, "curl_url_cleanup", api.url_cleanup) &&
        bind(library, "curl_url_set", api.url_set) && bind(library, "curl_url_get", api.url_get) &&
        bind(library, "curl_free", api.free);
    // curl_global_init must run before any other libcurl call and while no other thread uses
    // libcurl: here, before anyone can have the table.
    if (!complete || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &api;
}

// The load, once begun; guarded, since a send's worker thread may ask for it while the
// user-interface thread starts it.
struct Loading {
    std::mutex mutex;
    std::shared_future<const Api*> future;
};
Loading& loading() {
    static Loading state;
    return state;
}

} // namespace

bool loadStarted() {
    Loading& l = loading();
    const std::lock_guard lock(l.mutex);
    return l.future.valid();
}

void loadInBackground() {
    Loading& l = loading();
    const std::lock_guard lock(l.mutex);
    if (l.future.valid()) return;
    // On a thread of its own: libcurl and the TLS libraries it pulls in take a good part of a
    // send's first moments to load, which the send window's first frame can hide. The price is an
    // exit order: the load must be over before the process exits, since OpenSSL's clean-up at
    // exit, meeting its initialisation half done on the loader thread, deadlocks. The
    // application object goes before exit begins, so wait for the loader then.
    l.future = std::async(std::launch::async, load).share();
    qAddPostRoutine([] {
        Loading& l = loading();
        std::shared_future<const Api*> future;
        {
            const std::lock_guard lock(l.mutex);
            future = l.future;
        }
        future.wait();
    });
}

const Api* get() {
    Loading& l = loading();
    std::shared_future<const Api*> future;
    {
        const std::lock_guard lock(l.mutex);
        if (!l.future.valid()) l.future = std::async(std::launch::deferred, load).share();
        future = l.future;
    }
    // Outside the lock: a deferred load runs here, and a second caller waits on the future.
    return future.get();
}

} // namespace curllib

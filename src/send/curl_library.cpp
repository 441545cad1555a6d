// Loading libcurl by name and initialising it once.
#include "send/curl_library.h"

#include "platform/first_paint.h"

#include <QCoreApplication>
#include <dlfcn.h>
#include <future>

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

// Touched from the user-interface thread only; the loader thread runs load() and nothing else.
std::shared_future<const Api*>& loading() {
    static std::shared_future<const Api*> future;
    return future;
}

} // namespace

void loadAfterFirstFrame() {
    static bool waiting = false;
    if (loading().valid() || waiting) return;
    waiting = true;
    // Loading beside the first frame would slow it down and swell it.
    firstpaint::afterFirstPaint(nullptr, QCoreApplication::instance(), [] { loadInBackground(); });
}

bool loadStarted() {
    return loading().valid();
}

void loadInBackground() {
    if (loading().valid()) return;
    // Worth a thread of its own: libcurl and the TLS libraries it pulls in cost about a third of
    // a bare Qt program's start-up when linked, and no one needs them before the first send. The
    // price is an exit order: the load must be over before the process exits, since OpenSSL's
    // clean-up at exit, meeting its initialisation half done on the loader thread, deadlocks. The
    // application object goes before exit begins, so wait for the loader then.
    loading() = std::async(std::launch::async, load).share();
    qAddPostRoutine([] { loading().wait(); });
}

const Api* get() {
    if (!loading().valid()) loading() = std::async(std::launch::deferred, load).share();
    return loading().get();
}

} // namespace curllib

// libcurl, loaded when a send asks for it rather than when the program starts: the library and
// the dozens it depends on take longer to load than the main window takes to appear, and hold
// more memory than the rest of the program, for a send that may never come.
#pragma once

#include <curl/curl.h>

namespace curllib {

// The libcurl functions the transport uses, named without their "curl_" prefix.
struct Api {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    void (*easy_cleanup)(CURL* handle);
    const char* (*easy_strerror)(CURLcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU* url);
    CURLUcode (*url_set)(CURLU* url, CURLUPart part, const char* content, unsigned int flags);
    CURLUcode (*url_get)(const CURLU* url, CURLUPart part, char** content, unsigned int flags);
    void (*free)(void* pointer);
};

// Starts loading and initialising libcurl in the background; returns at once. Later calls do
// nothing. Needs a QCoreApplication, whose end waits for the load to finish. Any thread.
void loadInBackground();

// Whether loading has begun (or is over). Any thread.
bool loadStarted();

// libcurl, loaded and initialised (curl_global_init has returned CURLE_OK); waits for a load in
// progress, or loads it now. nullptr when it cannot be loaded. Any thread.
const Api* get();

} // namespace curllib

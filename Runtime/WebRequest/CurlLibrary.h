#pragma once
// libcurl, opened on first use instead of linked into the program. Linked,
// it and the ~25 libraries it brings (TLS, LDAP, SSH, Kerberos) are loaded
// and relocated at every start of the player, ~10 ms, though most runs make
// no web request. The first request (or the web view's first address) now
// pays that once instead.
//
// The table holds one pointer of each function's own type, named as the
// function; curl's header comes with it (without its option type checks,
// which are macros over the functions' names).
//
// Threads: any; the first call loads and runs curl's global set-up (others
// wait for it).

#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#define TAVIX_CURL_FUNCTIONS(X)                                                                                        \
    X(curl_easy_cleanup)                                                                                               \
    X(curl_easy_getinfo)                                                                                               \
    X(curl_easy_init)                                                                                                  \
    X(curl_easy_perform)                                                                                               \
    X(curl_easy_setopt)                                                                                                \
    X(curl_easy_strerror)                                                                                              \
    X(curl_free)                                                                                                       \
    X(curl_global_init)                                                                                                \
    X(curl_multi_add_handle)                                                                                           \
    X(curl_multi_cleanup)                                                                                              \
    X(curl_multi_info_read)                                                                                            \
    X(curl_multi_init)                                                                                                 \
    X(curl_multi_perform)                                                                                              \
    X(curl_multi_poll)                                                                                                 \
    X(curl_multi_remove_handle)                                                                                        \
    X(curl_multi_wakeup)                                                                                               \
    X(curl_slist_append)                                                                                               \
    X(curl_slist_free_all)                                                                                             \
    X(curl_url)                                                                                                        \
    X(curl_url_cleanup)                                                                                                \
    X(curl_url_get)                                                                                                    \
    X(curl_url_set)                                                                                                    \
    X(curl_url_strerror)

struct CurlFunctions
{
#define TAVIX_CURL_POINTER(name) decltype(&::name) name;
    TAVIX_CURL_FUNCTIONS(TAVIX_CURL_POINTER)
#undef TAVIX_CURL_POINTER
};

// The functions, curl's global set-up done; null when the library or one of
// its functions cannot be had (logged once).
const CurlFunctions* LoadCurlLibrary();

// The error text of a request or address that could not be made for that.
extern const char kCurlNotLoaded[];

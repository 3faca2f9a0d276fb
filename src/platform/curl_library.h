// libcurl, opened on first use (platform/shared_library) rather than linked: it pulls in
// some thirty libraries (TLS, Kerberos, LDAP, SSH, RTMP ...) that the program would
// otherwise map and relocate before main(). The HTTP and SMTP clients call it through the
// table below; a missing or unusable library is an error those clients report, never a
// failed start.
#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

class SharedLibrary;

namespace curl_library {

// The functions of libcurl that we call, bound by name.
struct Api {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    void (*easy_reset)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

// The library, or why it could not be used ("libcurl could not be loaded: ...").
struct Loaded {
    const Api* api = nullptr;
    const SharedLibrary* library = nullptr;  // held open with the table for the rest of the process
    std::string error;
    // The files it was looked for as ("libcurl.so.4, libcurl.so"), or the one that opened
    // but could not be used.
    std::string tried;
};

// The process's libcurl: opened, bound and globally initialised by the first call (from
// any thread); later calls return the same outcome.
const Loaded& get();

// For tests: get() opens these names instead (anew after each call of this; empty gives
// the process's libcurl back).
void set_names_for_tests(std::vector<std::string> names);

// Opens the first of `names` that loads and binds the table, without keeping the outcome
// for the process (a seam for tests: a name that is not there gives the error). The
// library stays loaded.
Loaded open(const std::vector<std::string>& names);

}  // namespace curl_library

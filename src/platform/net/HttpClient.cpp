/*
 * Sends HTTP requests through libcurl's multi interface on one worker thread and hands each caller
 * a task. SendAsync checks the request on the caller's thread and posts a command to a locked
 * queue; the worker runs the commands, drives the transfers and completes the tasks. Timeouts and
 * cancellations post to the same queue, so the table of running transfers needs no lock. Several
 * paths may try to complete one task; the first wins.
 */
#include "platform/net/HttpClient.h"

#include "platform/base/Exceptions.h"
#include "platform/net/Url.h"
#include "platform/tasks/Clock.h"

#include <curl/curl.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace Zenvar::Net
{

namespace
{

void GlobalInit()
{
    static std::once_flag once;
    // curl has to be initialised before its other calls, and once is enough for any number of
    // clients, even when they are made on several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A line break inside a header would end it and start another one.
bool HasLineBreak(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}

// One request from SendAsync to its end. It owns what curl only points to: the body, the header
// list, the error buffer and the response being filled.
struct Transfer
{
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    HttpResponse response;
    TaskCompletionSource<HttpResponse> done;
    CancellationRegistration registration;
    std::shared_ptr<IClock> clock;
    // 0 means that no timer is set.
    uint64_t timer = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer()
    {
        // The easy handle goes first, since it still refers to the header list.
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    // curl delivers the body in pieces, so each is appended. Returning fewer bytes than were given
    // would make curl abort the transfer.
    t->response.Body.insert(t->response.Body.end(), data, data + size * count);
    return size * count;
}

} // namespace

struct HttpClient::Impl : std::enable_shared_from_this<Impl>
{
    TlsOptions tls;
    CURLM* multi = nullptr;
    std::thread worker;
    // Guards the command queue and the stopping flag.
    std::mutex mutex;
    std::deque<std::function<void()>> commands;
    bool stopping = false;
    // Touched only by the worker thread.
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active;

    void Post(std::function<void()> command)
    {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            commands.push_back(std::move(command));
        }
        // One of the few multi calls that curl allows from another thread. It ends the worker's
        // poll, so the command does not wait out the one-second limit.
        curl_multi_wakeup(multi);
    }

    void Start(const std::shared_ptr<Transfer>& t)
    {
        CURL* easy = curl_easy_init();
        if (!easy)
        {
            t->done.TrySetException(
                std::make_exception_ptr(InvalidOperationException("HTTP: out of memory")));
            return;
        }
        t->easy = easy;
        const auto& r = t->request;
        curl_easy_setopt(easy, CURLOPT_URL, r.Url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Following redirects stays at curl's default, off, so a 302 is handed back as the
        // response.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Keeps curl from using signals for its timeouts, which does not work well with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate name the host; the option above checks its chain.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!tls.CaFile.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, tls.CaFile.c_str());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
        switch (r.Method)
        {
        case HttpMethod::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Post:
        case HttpMethod::Put:
            // A PUT is sent as a POST with another method word, so both share the code for the
            // body.
            if (r.Method == HttpMethod::Put)
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.Body.size()));
            // curl does not copy these bytes; they stay valid because the request lives in the
            // transfer. An empty body needs "" here, as a null pointer would make curl ask a read
            // callback for data.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                             r.Body.empty() ? "" : reinterpret_cast<const char*>(r.Body.data()));
            break;
        }
        // No "Expect: 100-continue" round trip for large bodies.
        t->headers = curl_slist_append(t->headers, "Expect:");
        if (!r.ContentType.empty())
            t->headers = curl_slist_append(t->headers, ("Content-Type: " + r.ContentType).c_str());
        for (const auto& [name, value] : r.Headers)
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        {
            t->done.TrySetException(std::make_exception_ptr(InvalidOperationException("HTTP: cannot start")));
            return;
        }
        // This reference keeps the transfer alive while curl holds raw pointers to it.
        active[easy] = t;
    }

    // Ends a transfer that is still running; false when it already ended.
    std::shared_ptr<Transfer> Remove(Transfer* t)
    {
        // A transfer that has not started has a null handle, which matches no entry.
        auto it = t ? active.find(t->easy) : active.end();
        if (it == active.end())
            return nullptr;
        // The table may hold the last reference, so this one must be taken before the erase.
        auto keep = it->second;
        active.erase(it);
        curl_multi_remove_handle(multi, keep->easy);
        if (keep->timer)
            keep->clock->CancelTimer(keep->timer);
        keep->registration.Dispose();
        return keep;
    }

    void Finish(CURL* easy, CURLcode result)
    {
        auto it = active.find(easy);
        if (it == active.end())
            return;
        auto t = Remove(it->second.get());
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // Stays 0 when no response arrived. A 404 is not an error here: Error is set only when the
        // transfer itself failed.
        t->response.Status = status;
        if (result != CURLE_OK)
        {
            t->response.Error = HttpError::Network;
            // The buffer has the more exact text; when curl left it empty, the general text for
            // the code is used.
            t->response.ErrorText = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
        }
        t->done.TrySetResult(std::move(t->response));
    }

    void Loop()
    {
        for (;;)
        {
            std::deque<std::function<void()>> batch;
            {
                std::lock_guard lock(mutex);
                // The batch runs outside the lock, so a command or a continuation may call Post
                // without a deadlock.
                batch.swap(commands);
                // Commands queued before the stop still run; the loop ends on the first pass that
                // finds none.
                if (stopping && batch.empty())
                    break;
            }
            for (auto& c : batch)
                c();
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            // The message is invalid once its handle is removed, so Finish gets the handle and the
            // result by value.
            while (CURLMsg* m = curl_multi_info_read(multi, &queued))
                if (m->msg == CURLMSG_DONE)
                    Finish(m->easy_handle, m->data.result);
            // Waits for socket activity or a wakeup, at most a second. A wakeup sent before this
            // call makes it return at once, so a command posted after the swap is not delayed.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Transfers still running at shutdown fail with an exception, so that their callers do not
        // wait for ever.
        for (auto& [easy, t] : active)
        {
            curl_multi_remove_handle(multi, easy);
            if (t->timer)
                t->clock->CancelTimer(t->timer);
            t->done.TrySetException(std::make_exception_ptr(ObjectDisposedException("HttpClient")));
        }
        active.clear();
    }
};

HttpClient::HttpClient(TlsOptions tls) : _impl(std::make_shared<Impl>())
{
    GlobalInit();
    _impl->tls = std::move(tls);
    _impl->multi = curl_multi_init();
    if (!_impl->multi)
        throw InvalidOperationException("HTTP: cannot make a transfer engine");
    _impl->worker = std::thread([impl = _impl.get()] { impl->Loop(); });
}

HttpClient::~HttpClient()
{
    {
        // Set under the lock, so that no command can enter the queue afterwards.
        std::lock_guard lock(_impl->mutex);
        _impl->stopping = true;
    }
    curl_multi_wakeup(_impl->multi);
    if (_impl->worker.get_id() == std::this_thread::get_id())
        _impl->worker.detach();
    else
        _impl->worker.join();
    curl_multi_cleanup(_impl->multi);
    _impl->multi = nullptr;
}

Task<HttpResponse> HttpClient::SendAsync(HttpRequest request, CancellationToken token)
{
    auto url = Url::Parse(request.Url);
    // A bad scheme or header throws from the call itself, while network failures and timeouts
    // arrive as an error inside the response.
    if (url.Scheme != "http" && url.Scheme != "https")
        throw ArgumentException("Unsupported protocol: " + url.Scheme);
    if (HasLineBreak(request.ContentType))
        throw ArgumentException("A header value holds a line break.");
    // A colon in a name would shift where it ends: "A:B" with value "c" would be read as "A" with
    // value "B: c".
    for (const auto& [name, value] : request.Headers)
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            throw ArgumentException("A header holds a line break or an invalid name.");

    auto t = std::make_shared<Transfer>();
    t->request = std::move(request);
    auto task = t->done.GetTask();
    // With a token cancelled beforehand nothing is posted, and the worker never sees the request.
    if (token.IsCancellationRequested())
    {
        t->done.TrySetCanceled();
        return task;
    }
    std::weak_ptr<Impl> weakImpl = _impl;
    // Weak, because the transfer holds the registration, whose callback holds this: a shared
    // pointer would form a cycle.
    std::weak_ptr<Transfer> weakT = t;
    auto end = [weakImpl, weakT](bool timeout)
    {
        auto impl = weakImpl.lock();
        if (!impl)
            return;
        impl->Post(
            [impl = impl.get(), weakT, timeout]
            {
                auto t = weakT.lock();
                if (!t)
                    return;
                // Not started yet, or already ended: the completion below then either ends it
                // before it starts or does nothing.
                impl->Remove(t.get());
                if (timeout)
                {
                    // A timeout is a normal result with its error set, while a cancellation
                    // cancels the task.
                    t->response.Error = HttpError::Timeout;
                    t->response.ErrorText = "Request timeout";
                    t->done.TrySetResult(std::move(t->response));
                }
                else
                {
                    t->done.TrySetCanceled();
                }
            });
    };
    // Zero or a negative timeout sets no timer. The time runs from this call, so waiting in the
    // queue counts too.
    if (t->request.Timeout.count() > 0)
    {
        // Kept in the transfer, so that the timer is cancelled on the clock that scheduled it.
        t->clock = Clock::Current();
        t->timer = t->clock->ScheduleTimer(t->clock->Now() + t->request.Timeout, [end] { end(true); });
    }
    if (token.CanBeCanceled())
    {
        t->registration = token.Register(
            [end, weakT]
            {
                // Cancelled at once for the caller; the worker ends the transfer itself.
                if (auto t = weakT.lock())
                    t->done.TrySetCanceled();
                end(false);
            });
    }
    // Posted last: the worker reads the timer and the registration without a lock, so both must be
    // written before it gets the transfer.
    _impl->Post(
        [impl = _impl.get(), t]
        {
            // A cancellation or timeout may have completed the task while it was queued; then no
            // connection is opened.
            if (!t->done.GetTask().IsCompleted())
                impl->Start(t);
        });
    return task;
}

} // namespace Zenvar::Net

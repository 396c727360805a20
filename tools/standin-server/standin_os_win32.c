/*
 * Windows side of the same system layer. Texts come from wide-character calls and are converted to
 * malloc'd UTF-8. Process liveness is a zero-length wait on a process handle, appends retry while
 * another writer holds the file, and Winsock is started before each socket opens. It also turns
 * the wide command line into a UTF-8 argv that standin_free_argv releases.
 */
#include "standin_os.h"
#include "standin_win32.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <winsock2.h>
// needs winsock2.h first
#include <windows.h>
// needs windows.h first
#include <shellapi.h>

static char* utf8_from_wide(const wchar_t* text) {
    // With -1 as the length, the size includes the terminating NUL, so the second call must return
    // exactly that size.
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = size > 0 ? malloc((size_t)size) : NULL;
    if (utf8 && WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL) != size) {
        free(utf8);
        utf8 = NULL;
    }
    return utf8;
}

/* Text that a Windows function fills in, given a buffer of `size` characters; it returns the
 * length written, or the size needed when the buffer is too small, or 0. */
typedef DWORD (*fill_text)(DWORD size, wchar_t* buffer, const wchar_t* name);

static char* utf8_text(fill_text fill, const wchar_t* name) {
    DWORD size = MAX_PATH;
    for (;;) {
        wchar_t* buffer = malloc(size * sizeof *buffer);
        if (!buffer)
            return NULL;
        DWORD length = fill(size, buffer, name);
        // Starts at MAX_PATH characters; a result not below size means the buffer was too small
        // and is the size needed, so the loop retries with it, e.g. 600 after 260. 0 means
        // failure, which includes an unset variable.
        if (length > 0 && length < size) {
            char* utf8 = utf8_from_wide(buffer);
            free(buffer);
            return utf8;
        }
        free(buffer);
        if (length == 0)
            return NULL;
        size = length;
    }
}

static DWORD fill_environment(DWORD size, wchar_t* buffer, const wchar_t* name) {
    return GetEnvironmentVariableW(name, buffer, size);
}

static DWORD fill_directory(DWORD size, wchar_t* buffer, const wchar_t* name) {
    (void)name;
    return GetCurrentDirectoryW(size, buffer);
}

long long standin_pid(void) {
    return (long long)GetCurrentProcessId();
}

int standin_process_alive(long long pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)pid);
    // Access denied still means the process exists.
    if (process == NULL)
        return GetLastError() == ERROR_ACCESS_DENIED;
    // A zero wait times out only while the process is still running.
    const int alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return alive;
}

char standin_system_letter(void) {
    return 'w';
}

long long standin_now_ms(void) {
    return (long long)GetTickCount64();
}

void standin_survive_closed_output(void) {
    /* A write to a pipe without a reader fails with ERROR_NO_DATA; nothing ends the process. */
}

void standin_crash(void) {
    TerminateProcess(GetCurrentProcess(), 3); /* the exit code abort gives; no message box, no debugger */
}

char* standin_log_path(void) {
    return utf8_text(fill_environment, L"TARNWICK_STANDIN_LOG");
}

char* standin_working_dir(void) {
    return utf8_text(fill_directory, NULL);
}

char* standin_environment(void) {
    wchar_t* wide = GetEnvironmentStringsW();
    if (!wide)
        return NULL;
    // size counts the bytes so far plus the closing empty text's NUL; each entry is copied over
    // that last slot, which is written again after the loop.
    size_t size = 1;
    char* block = malloc(size);
    for (const wchar_t* entry = wide; block && *entry; entry += wcslen(entry) + 1) {
        char* utf8 = utf8_from_wide(entry);
        size_t n = utf8 ? strlen(utf8) + 1 : 0;
        // A failed conversion or realloc frees the block and leaves it NULL, which ends the loop
        // and makes the result NULL.
        char* grown = utf8 ? realloc(block, size + n) : NULL;
        if (grown) {
            memcpy(grown + size - 1, utf8, n);
            size += n;
        } else {
            free(block);
        }
        block = grown;
        free(utf8);
    }
    if (block)
        block[size - 1] = '\0';
    FreeEnvironmentStringsW(wide);
    return block;
}

int standin_append(const char* path, const char* bytes, size_t size) {
    int length = MultiByteToWideChar(CP_UTF8, 0, path, -1, NULL, 0);
    wchar_t* wide = length > 0 ? malloc((size_t)length * sizeof *wide) : NULL;
    // A size above MAXDWORD cannot go to a single WriteFile and is refused.
    if (!wide || MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, length) != length || size > MAXDWORD) {
        free(wide);
        return -1;
    }
    /* Opened for appending and shared with readers only. Under Wine two programs that append at
     * the same moment can write at the same place, one over the other; so a second writer waits
     * here until the first has closed the file. */
    HANDLE file = INVALID_HANDLE_VALUE;
    // Up to 2000 tries 5 ms apart, about ten seconds, and only for sharing violations; any other
    // error ends the loop at once.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        file = CreateFileW(wide, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION)
            break;
        Sleep(5);
    }
    free(wide);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes, (DWORD)size, &written, NULL);
    BOOL closed = CloseHandle(file);
    // A short write counts as failure.
    return ok && closed && written == size ? 0 : -1;
}

char** standin_utf8_argv(int* argc) {
    // CommandLineToArgvW sets *argc; the wide array is released with LocalFree once it has been
    // converted.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), argc);
    if (!wide)
        return NULL;
    // calloc leaves argv[argc] NULL, which standin_free_argv needs to stop; on a failed conversion
    // the entries before it are freed and the loop ends because argv is NULL.
    char** argv = calloc((size_t)*argc + 1, sizeof *argv);
    for (int i = 0; argv && i < *argc; ++i) {
        argv[i] = utf8_from_wide(wide[i]);
        if (!argv[i]) {
            standin_free_argv(argv);
            argv = NULL;
        }
    }
    LocalFree(wide);
    return argv;
}

void standin_free_argv(char** argv) {
    for (char** p = argv; p && *p; ++p)
        free(*p);
    free(argv);
}

standin_socket standin_udp_open(unsigned short port) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return STANDIN_NO_SOCKET;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return STANDIN_NO_SOCKET;
    // FIONBIO with 1 makes receives return at once when nothing is waiting.
    u_long nonBlocking = 1;
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0 ||
        bind(s, (const struct sockaddr*)&address, sizeof address) != 0) {
        closesocket(s);
        return STANDIN_NO_SOCKET;
    }
    return (standin_socket)s;
}

long standin_udp_receive(standin_socket s, unsigned char* buffer, size_t capacity,
                         struct standin_peer* from) {
    int length = (int)sizeof from->address;
    // capacity is clamped to INT_MAX because recvfrom takes an int length.
    int n = recvfrom((SOCKET)s, (char*)buffer, capacity > INT_MAX ? INT_MAX : (int)capacity, 0,
                     (struct sockaddr*)from->address, &length);
    from->length = length;
    /* A datagram longer than the buffer is cut, as on other systems. */
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE)
        return (long)capacity;
    return n == SOCKET_ERROR ? -1 : (long)n;
}

void standin_udp_send(standin_socket s, const unsigned char* bytes, size_t size,
                      const struct standin_peer* to) {
    sendto((SOCKET)s, (const char*)bytes, (int)size, 0, (const struct sockaddr*)to->address, to->length);
}

void standin_udp_close(standin_socket s) {
    if (s != STANDIN_NO_SOCKET)
        closesocket((SOCKET)s);
}

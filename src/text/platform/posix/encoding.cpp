// GB18030 <-> UTF-8 through iconv.
#include <cerrno>
#include <iconv.h>

#include "text/platform/platform.h"

namespace dedidore::platform {

namespace {

// One converter per direction, opened once: iconv_open is far dearer than a
// conversion of a short name.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input; on a byte that does not convert, either fails
    // (replacement empty) or emits the replacement and skips one byte.
    std::optional<std::string> convert(std::string_view input, std::string_view replacement) {
        if (!valid()) {
            return std::nullopt;
        }
        std::string output;
        output.resize(input.size() * 2 + 8);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t used = 0;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char* out = output.data() + used;
            std::size_t outLeft = output.size() - used;
            const std::size_t rc = iconv(handle_, &in, &inLeft, &out, &outLeft);
            used = output.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
            } else if (replacement.empty()) {
                return std::nullopt;
            } else {
                // EILSEQ or EINVAL (a cut sequence at the end): replace one byte.
                output.resize(used);
                output.append(replacement);
                used = output.size();
                output.resize(used + inLeft * 2 + 8);
                ++in;
                --inLeft;
                iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        output.resize(used);
        return output;
    }

private:
    iconv_t handle_;
};

} // namespace

std::optional<std::string> gb18030ToUtf8(std::string_view input, std::string_view replacement) {
    thread_local Converter converter("UTF-8", "GB18030");
    return converter.convert(input, replacement);
}

std::optional<std::string> utf8ToGb18030(std::string_view input, std::string_view replacement) {
    thread_local Converter converter("GB18030", "UTF-8");
    return converter.convert(input, replacement);
}

} // namespace dedidore::platform

#pragma once
// Bad content stops a load with the file, the line and the field named.

#include <stdexcept>
#include <string>

namespace platform {

class ContentError : public std::runtime_error {
  public:
    // `line` counts from 1; 0 when the fault has no line (a missing file, say).
    // `field` names what was wrong ("Target/GUIText.font_size"), empty when nothing narrower
    // than the file applies.
    ContentError(std::string file, int line, std::string field, const std::string& message)
        : std::runtime_error(compose(file, line, field, message)), file_(std::move(file)),
          line_(line), field_(std::move(field)) {}

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& field() const { return field_; }

  private:
    static std::string compose(const std::string& file, int line, const std::string& field,
                               const std::string& message) {
        std::string text = file;
        if (line > 0)
            text += ":" + std::to_string(line);
        text += ": ";
        if (!field.empty())
            text += field + ": ";
        return text + message;
    }

    std::string file_;
    int line_;
    std::string field_;
};

} // namespace platform

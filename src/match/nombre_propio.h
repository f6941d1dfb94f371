// The player's own name inside the log lines of an online match: the server writes every line with
// the names it knows, and the table shows the player's own as "Tú". A name counts only as a whole
// word: not where a letter, digit, underscore or a Latin-1 letter (À to ÿ) stands right before or
// after it, so "Ana" is not found in "Anabel" nor in "Ánade". The name is matched literally (a dot
// is a dot) and case-sensitively, over UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace match {

class NombrePropio {
 public:
  explicit NombrePropio(std::string nombre) : nombre_(std::move(nombre)) {}
  bool vacio() const { return nombre_.empty(); }
  // Every whole-word occurrence of the name in `linea` replaced by `por`; with `vale`, only those
  // for which it holds, given the line and the occurrence's byte position.
  std::string reemplazar(std::string_view linea, std::string_view por,
                         const std::function<bool(std::string_view, std::size_t)>& vale = {}) const;
  // Whether the name occurs as a whole word.
  bool aparece(std::string_view linea) const;

  // A code point that joins a word (ASCII letters and digits, "_", U+00C0 to U+00FF).
  static bool de_palabra(char32_t c);

 private:
  // The position of the first whole-word occurrence at or after `desde`, or npos.
  std::size_t buscar(std::string_view linea, std::size_t desde) const;
  std::string nombre_;
};

}  // namespace match

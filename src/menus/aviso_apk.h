// The notice of a newer phone build. A phone build cannot update itself: once per process the
// main menu's start-up asks the download host for the same manifest the boot screen reads, and
// when it names a version above the network version text (red::version::TEXTO) the player is told
// (a modal notice once per process, the menu's reaction, a box on the news screen) and offered the
// download page. Only on Android, or anywhere when LMR_AVISO_APK is set ("forzar" also counts any
// manifest as newer). Every failure is silent.
#pragma once

#include <functional>
#include <string>

#include "platform/core/json.h"
#include "platform/ui/control.h"

namespace AvisoApk {

using platform::Json;

inline constexpr double ESPERA = 12.0;

// Process-wide state.
extern Json nueva;            // the manifest once a newer version was found; empty otherwise
extern bool revisado;         // the check was started in this process
extern bool cartel_mostrado;  // the modal notice was shown in this process

// The page of the phone download ("/descargar-android" on the game's web host).
std::string URL_APK();

bool aplica();
// The once-per-process check, owned by `padre` (the answer is dropped when padre is gone first);
// `listo` runs when a newer version is known (at once when an earlier check found one).
void revisar(platform::ui::Control& padre, std::function<void()> listo);
// The version's display name and note: a note "Beta 1.2: text" gives "Beta 1.2" and "text";
// otherwise the manifest's version and the whole note.
std::string nombre();
std::string notas();
void descargar();
// The notice's framed box (texts ancho_texto wide), for the modal notice and the news screen.
std::unique_ptr<platform::ui::Control> recuadro(float ancho_texto = 520);
// The modal notice over padre, once per process and only with a newer version known.
void cartel(platform::ui::Control& padre);

// Tests: back to a fresh process.
void reiniciar_para_pruebas();

}  // namespace AvisoApk

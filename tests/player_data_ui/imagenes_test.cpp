// The custom playmat file, the network playmat picture and the avatar face square.
#include <cstdint>
#include <string>

#include "fixture.h"
#include "platform/core/crypto.h"

namespace {

using PerfilUI::guardar_playmat_personal;
using PerfilUI::guardar_playmat_personal_archivo;

std::string ruta_personal() {
  // Asked for on every call rather than kept, because SetUp moves the user folder for each case.
  return platform::paths::user(Perfil::PLAYMAT_PERSONAL);
}

// Bitwise CRC-32 as PNG chunks use it, needed so that a made-up header is not refused merely for a
// bad checksum.
std::uint32_t crc32(const std::string& s) {
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : s) {
    c ^= b;
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}
// Big-endian bytes, the order PNG uses: 13 becomes 00 00 00 0d.
std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// A well-formed PNG start that announces w × h pixels and holds none.
std::string png_que_anuncia(std::uint32_t w, std::uint32_t h) {
  // The explicit length 5 matters: the literal holds zero bytes, and building from a plain C
  // string would stop at the first one.
  std::string ihdr = "IHDR" + be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
  // 13 is the length of the header data, 4 + 4 + 5 bytes. The chunk name is not counted in it, but
  // the checksum covers both the name and the data.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32(ihdr));
}

// ---- Custom playmat: the crop kept from pictures of several shapes, checked on the saved file.
struct CasoPlaymat {
  const char* nombre;
  int w, h;
  int x, y, rw, rh;  // the part of the picture that must become the playmat
};
class PlaymatRecorte : public PlayerDataUiTest, public ::testing::WithParamInterface<CasoPlaymat> {};

// Paints the expected crop into a source picture, saves it through the file entry point, then
// reads the result back from the user folder, so that the stored file is checked and not just the
// returned message.
TEST_P(PlaymatRecorte, GuardaElRecorteCentradoATamanoCompleto) {
  const CasoPlaymat& c = GetParam();
  // Red outside the expected crop, blue inside: any red in the result means a wrong crop.
  gfx::Image img = con_rect(c.w, c.h, ROJO, c.x, c.y, c.rw, c.rh, AZUL);
  std::string ruta = archivo("elegida.png", gfx::encode_png(img));
  ASSERT_EQ(guardar_playmat_personal_archivo(ruta), "");

  auto guardada = gfx::load_image_file(ruta_personal());
  ASSERT_TRUE(guardada);
  // The chosen file was a PNG, so finding WebP here shows that the picture was encoded again and
  // not copied.
  EXPECT_EQ(gfx::detect_format(*platform::paths::read_file(ruta_personal())), gfx::ImageFormat::Webp);
  EXPECT_EQ(guardada->width(), 2240);
  EXPECT_EQ(guardada->height(), 712);
  // The centre, the middle of each side and two opposite corners, all 40 pixels or more inside the
  // edges. That margin and the tolerance of cerca leave room for blending at the crop border and
  // for lossy encoding.
  for (auto [x, y] : {std::pair{1120, 356}, {40, 356}, {2200, 356}, {1120, 40}, {1120, 672}, {40, 40}, {2200, 672}})
    EXPECT_TRUE(cerca(guardada->get_pixel(x, y), AZUL)) << x << "," << y;
  EXPECT_EQ(Perfil::g("playmat"), "personal");
  EXPECT_EQ(Perfil::playmat_elegido(), "personal");
  auto tex = PerfilUI::tex_playmat();
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 2240);
  EXPECT_EQ(tex->filter, gfx::TextureFilter::LinearMipmap);
  // Compares pointers: naming the playmat and leaving the name out must reach the same cached
  // texture.
  EXPECT_EQ(PerfilUI::tex_playmat("personal"), tex);  // loaded once
}

// The playmat ratio is 2240 / 712. At 800x200 the full height is kept: 200 * 2240 / 712 is about
// 629 wide, starting at (800 - 629) / 2 = 85.5, cut to 85. At 600x200 the full width is kept: 600
// * 712 / 2240 is about 191 high, starting at 4.5, cut to 4. Minima is exactly a quarter of the
// full size on each side.
INSTANTIATE_TEST_SUITE_P(Formas, PlaymatRecorte,
                         ::testing::Values(CasoPlaymat{"MasAncha", 800, 200, 85, 0, 629, 200},
                                           CasoPlaymat{"MasAlta", 600, 200, 0, 4, 600, 191},
                                           CasoPlaymat{"Justa", 2240, 712, 0, 0, 2240, 712},
                                           CasoPlaymat{"Minima", 560, 178, 0, 0, 560, 178}),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(PlayerDataUiTest, UnPlaymatConTransparenciaSeGuardaOpaco) {
  // Fully transparent and half the final size, so the pixel read below is the centre of the
  // enlarged picture.
  gfx::Image img(1120, 356, AZUL.with_alpha(0.f));
  ASSERT_EQ(guardar_playmat_personal(img), "");
  auto guardada = gfx::load_image_file(ruta_personal());
  ASSERT_TRUE(guardada);
  EXPECT_GT(guardada->get_pixel(1120, 356).a, 0.99f);
}

// ---- Refused pictures: the message, no file and no change of the chosen playmat.
struct CasoRechazo {
  const char* nombre;
  std::string bytes;
  const char* mensaje;
};
class PlaymatRechazo : public PlayerDataUiTest, public ::testing::WithParamInterface<CasoRechazo> {};

TEST_P(PlaymatRechazo, NoCambiaNada) {
  // A choice other than "personal" is stored first; otherwise a refused picture that left the
  // profile alone could not be told from one that changed it.
  ASSERT_TRUE(Perfil::s("playmat", "alba"));
  // The file has no extension, so its name says nothing about the format and the bytes must
  // decide.
  EXPECT_EQ(guardar_playmat_personal_archivo(archivo("x", GetParam().bytes)), GetParam().mensaje);
  EXPECT_FALSE(platform::paths::exists(ruta_personal()));
  EXPECT_EQ(Perfil::g("playmat"), "alba");
}

// PocoAlta is wide enough and fails on height alone, one row under the 178 that the Minima case
// accepts. DimensionesAbsurdas must give the unreadable message, not the size one: its header is
// well formed, but the announced 100000 x 100000 pixels are not there.
INSTANTIATE_TEST_SUITE_P(Entradas, PlaymatRechazo,
                         ::testing::Values(CasoRechazo{"Pequena", gfx::encode_png(gfx::Image(500, 400, AZUL)),
                                                       "La imagen es muy pequeña: usa al menos 1120 × 356 píxeles."},
                                           CasoRechazo{"PocoAlta", gfx::encode_png(gfx::Image(2000, 177, AZUL)),
                                                       "La imagen es muy pequeña: usa al menos 1120 × 356 píxeles."},
                                           CasoRechazo{"NoEsImagen", "esto no es una imagen",
                                                       "No se pudo leer la imagen."},
                                           CasoRechazo{"Vacia", "", "No se pudo leer la imagen."},
                                           CasoRechazo{"DimensionesAbsurdas", png_que_anuncia(100000, 100000),
                                                       "No se pudo leer la imagen."}),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(PlayerDataUiTest, UnPlaymatQueNoSePuedeEscribirDejaElElegido) {
  ASSERT_TRUE(Perfil::s("playmat", "alba"));
  // A directory at the target path makes the write fail whatever rights the test runs with, which
  // removing write permission would not do for a privileged user.
  fs::create_directories(ruta_personal());  // a folder where the file should go
  std::string msg = guardar_playmat_personal(gfx::Image(1120, 356, AZUL));
  // rfind with position 0 is a prefix check; the error number that follows is left open because it
  // can differ between systems.
  EXPECT_EQ(msg.rfind("No se pudo guardar la imagen (error ", 0), 0u) << msg;
  EXPECT_EQ(Perfil::g("playmat"), "alba");
}

TEST_F(PlayerDataUiTest, ReemplazarElPerfilVuelveACargarElPlaymat) {
  ASSERT_EQ(guardar_playmat_personal(gfx::Image(2240, 712, AZUL)), "");
  // Holding the old texture keeps its address in use, so the pointer comparison below cannot be
  // fooled by a new texture placed at the same address.
  auto antes = PerfilUI::tex_playmat();
  ASSERT_TRUE(Perfil::reemplazar(platform::Json{{"playmat", "personal"}}));
  auto despues = PerfilUI::tex_playmat();
  ASSERT_TRUE(despues);
  EXPECT_NE(antes, despues);
}

// ---- Network playmat picture.
class PlaymatRed : public PlayerDataUiTest {
 protected:
  // The packaged playmats get different widths, 8 for the classic one and 6 for alba, so the tests
  // can tell from the width alone which one was shown. The base SetUp runs first because recurso
  // needs its folders.
  void SetUp() override {
    PlayerDataUiTest::SetUp();
    recurso("assets/mesa/playmats/clasico.webp", gfx::Image(8, 4, GRIS));
    recurso("assets/mesa/playmats/alba.webp", gfx::Image(6, 4, VERDE));
  }
};

TEST_F(PlaymatRed, ElPropioViajaComoJpegReducido) {
  // With no choice made, only the id travels: a packaged playmat needs no picture, since the other
  // side can load it by name.
  EXPECT_EQ(PerfilUI::playmat_red(), (platform::Json{{"id", "clasico"}}));
  ASSERT_EQ(guardar_playmat_personal(gfx::Image(2240, 712, AZUL)), "");
  platform::Json r = PerfilUI::playmat_red();
  EXPECT_EQ(r["id"], "personal");
  auto bytes = platform::crypto::base64_decode(r["img"].get<std::string>());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(gfx::detect_format(*bytes), gfx::ImageFormat::Jpeg);
  auto img = gfx::decode_image(*bytes);
  ASSERT_TRUE(img);
  // Half the stored 2240x712 on each side, which keeps the ratio and makes the text sent smaller.
  EXPECT_EQ(img->width(), 1120);
  EXPECT_EQ(img->height(), 356);
  EXPECT_TRUE(cerca(img->get_pixel(560, 178), AZUL));

  // As the rival receives it.
  auto tex = PerfilUI::tex_playmat_red(r);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 1120);
  EXPECT_NE(PerfilUI::tex_playmat_red(r), tex);  // a received picture is not kept
  // With this setting off even a valid received picture is passed over, and width 8 identifies the
  // classic playmat.
  ASSERT_TRUE(Perfil::s("ver_playmat_rival", false));
  EXPECT_EQ(PerfilUI::tex_playmat_red(r)->width(), 8);  // the classic one
}

std::string b64(const std::string& s) {
  return platform::crypto::base64_encode(s);
}

struct CasoImgRed {
  const char* nombre;
  std::string img;
  bool valida;
};
class ImgRed : public PlaymatRed, public ::testing::WithParamInterface<CasoImgRed> {};

// Checks each text at two levels: the decoder must accept or refuse it, and the texture function
// must still return something to draw in both cases.
TEST_P(ImgRed, SoloUnJpegAcotadoSeMuestra) {
  const CasoImgRed& c = GetParam();
  EXPECT_EQ(PerfilUI::imagen_playmat_red(c.img).has_value(), c.valida);
  auto tex = PerfilUI::tex_playmat_red(platform::Json{{"id", "personal"}, {"img", c.img}});
  ASSERT_TRUE(tex);
  // Compares two booleans, so it works both ways: a refused picture must give width 8, and an
  // accepted one, 1120 or 2240 wide here, must not.
  EXPECT_EQ(tex->width() == 8, !c.valida);  // refused pictures show the classic playmat
}

// The size limits are tried from both sides: 2240x712 passes, while 2241 wide or 713 high fails by
// a single pixel. PngNoJpeg has accepted dimensions and is refused for its format alone.
// TextoEnorme is four characters over the text limit.
INSTANTIATE_TEST_SUITE_P(
    Recibidas, ImgRed,
    ::testing::Values(CasoImgRed{"Buena", b64(gfx::encode_jpeg(gfx::Image(1120, 356, AZUL), 80)), true},
                      CasoImgRed{"TamanoCompleto", b64(gfx::encode_jpeg(gfx::Image(2240, 712, AZUL), 80)), true},
                      CasoImgRed{"DemasiadoAncha", b64(gfx::encode_jpeg(gfx::Image(2241, 100, AZUL), 80)), false},
                      CasoImgRed{"DemasiadoAlta", b64(gfx::encode_jpeg(gfx::Image(100, 713, AZUL), 80)), false},
                      CasoImgRed{"NoBase64", "%%%no es base64%%%", false},
                      CasoImgRed{"Texto", b64("hola, rival"), false},
                      CasoImgRed{"PngNoJpeg", b64(gfx::encode_png(gfx::Image(1120, 356, AZUL))), false},
                      CasoImgRed{"CabeceraJpegRota", b64(std::string("\xff\xd8\xff\xe0", 4) + std::string(64, 'x')),
                                 false},
                      CasoImgRed{"PngGigante", b64(png_que_anuncia(100000, 100000)), false},
                      CasoImgRed{"TextoEnorme", std::string(PerfilUI::PLAYMAT_RED_MAX_TEXTO + 4, 'A'), false},
                      CasoImgRed{"Vacia", "", false}),
    [](const auto& i) { return std::string(i.param.nombre); });

struct CasoIdRed {
  platform::Json d;
  int ancho;  // of the texture shown
};
class IdRed : public PlaymatRed, public ::testing::WithParamInterface<CasoIdRed> {};
// The data comes from the other player, so a missing or wrongly typed field must end in the
// classic playmat, not in an exception or a null texture.
TEST_P(IdRed, OtrosIdsMuestranSuPlaymatOElClasico) {
  auto tex = PerfilUI::tex_playmat_red(GetParam().d);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), GetParam().ancho);
}
// In order: a packaged id, an unknown id, "personal" without a picture, a null value, and numbers
// where texts belong. Only the first has a playmat of its own to show, hence width 6.
INSTANTIATE_TEST_SUITE_P(Ids, IdRed,
                         ::testing::Values(CasoIdRed{{{"id", "alba"}}, 6}, CasoIdRed{{{"id", "inventado"}}, 8},
                                           CasoIdRed{{{"id", "personal"}}, 8}, CasoIdRed{platform::Json(), 8},
                                           CasoIdRed{{{"id", 5}, {"img", 7}}, 8}));

// ---- Avatars: the face square of the Adalid art, as fractions of the art's real size.
struct CasoAvatar {
  const char* id;
  int w, h;        // the packaged Adalid art
  int x, y, lado;  // the face square expected in it
};
class AvatarRostro : public PlayerDataUiTest, public ::testing::WithParamInterface<CasoAvatar> {};

// Paints the expected face green on grey art and asks for the avatar. The result must have exactly
// the expected side and be green up to its corners, so a cut displaced by even one pixel would
// show grey.
TEST_P(AvatarRostro, CortaElCuadroDeLaCara) {
  const CasoAvatar& c = GetParam();
  recurso(std::string("assets/cards/") + c.id + "_a.webp", con_rect(c.w, c.h, GRIS, c.x, c.y, c.lado, c.lado, VERDE));
  auto tex = PerfilUI::tex_avatar(c.id);
  ASSERT_TRUE(tex);
  ASSERT_TRUE(tex->image());
  EXPECT_EQ(tex->width(), c.lado);
  EXPECT_EQ(tex->height(), c.lado);
  EXPECT_EQ(tex->filter, gfx::TextureFilter::LinearMipmap);
  // Tolerance 0 is possible because recurso stores the art losslessly and the square is cut out
  // without scaling.
  for (auto [x, y] :
       {std::pair{0, 0}, {c.lado - 1, 0}, {0, c.lado - 1}, {c.lado - 1, c.lado - 1}, {c.lado / 2, c.lado / 2}})
    EXPECT_TRUE(cerca(tex->image()->get_pixel(x, y), VERDE, 0)) << x << "," << y;
  EXPECT_EQ(PerfilUI::tex_avatar(c.id), tex);  // cached
}

// For leonhart at 600x600 the height shrinks from 838 to 600: y is 15 * 600 / 838, about 11, and
// the side is the smaller of 200 and 200 * 600 / 838, so 143. At 1200x838 the width would allow
// 400, but the unchanged height holds the side at 200.
INSTANTIATE_TEST_SUITE_P(Artes, AvatarRostro,
                         ::testing::Values(CasoAvatar{"leonhart", 600, 838, 265, 15, 200},
                                           // Double size: the same fractions of the larger art.
                                           CasoAvatar{"leonhart", 1200, 1676, 530, 30, 400},
                                           CasoAvatar{"valkar", 600, 838, 103, 97, 150},
                                           // Other shapes: the side is the smaller scaled one.
                                           CasoAvatar{"leonhart", 600, 600, 265, 11, 143},
                                           CasoAvatar{"leonhart", 1200, 838, 530, 15, 200},
                                           // Not in the table: the default fractions.
                                           CasoAvatar{"kaelor", 600, 838, 204, 50, 192}),
                         [](const auto& i) {
                           // The size is part of the name because leonhart appears several times
                           // and GoogleTest needs unique names within a suite.
                           return std::string(i.param.id) + std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

TEST_F(PlayerDataUiTest, AvatarPropioSinArteYPerfil) {
  // An avatar with a picture of its own is used whole, hence the width of 64 below.
  recurso("assets/avatares/dragon.webp", gfx::Image(64, 64, ROJO));
  auto dragon = PerfilUI::tex_avatar("dragon");
  ASSERT_TRUE(dragon);
  EXPECT_EQ(dragon->width(), 64);

  // No picture at all: none, and not remembered as missing.
  EXPECT_EQ(PerfilUI::tex_avatar("gorak"), nullptr);
  // The art appears only after the failed request; had the miss been cached, the next call would
  // still return null.
  recurso("assets/cards/gorak_a.webp", gfx::Image(600, 838, GRIS));
  auto gorak = PerfilUI::tex_avatar("gorak");
  ASSERT_TRUE(gorak);
  // 180 and not 600: the face square was cut from the art, not the whole picture returned.
  EXPECT_EQ(gorak->width(), 180);

  // Empty is the profile's avatar; a replaced profile starts the cache again.
  ASSERT_TRUE(Perfil::s("avatar", "gorak"));
  EXPECT_EQ(PerfilUI::tex_avatar(), gorak);
  // The new profile names the same avatar, so a different texture can only come from the emptied
  // cache. gorak is still held, which rules out a reused address.
  ASSERT_TRUE(Perfil::reemplazar(platform::Json{{"avatar", "gorak"}}));
  auto otra = PerfilUI::tex_avatar();
  ASSERT_TRUE(otra);
  EXPECT_NE(otra, gorak);
}

}  // namespace

#pragma once
// The program's translations, embedded as ":/i18n/kx40t_<language>.qm". Linking
// kx40t_translations registers them at static initialisation; this registers them explicitly
// for builds that drop unused objects. Registering twice is harmless.

void kx40tInitTranslations();

// The compiled-in resources (translations, pictures) are attached to this library.

# The pack's own pieces, made by the asset generator: its picture on the level select,
# two cold backgrounds (crystal facets and frozen contours) and slow, glassy music.
"$assetgen" --pack-splash "$out/splash.sprite" --title Glacier --hue 195 --seed 11
"$assetgen" --pack-background "$out/backgrounds/facets.png" --hue 200 --accent 175 --seed 11 --pattern 1
"$assetgen" --pack-background "$out/backgrounds/floes.png" --hue 215 --accent 185 --seed 12 --pattern 3
"$assetgen" --pack-music "$out/soundtracks/thaw.mp3" --seed 11 --tempo 84 --root 57 --bars 8 --energy 0.3 --major

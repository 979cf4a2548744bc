# The pack's own pieces, made by the asset generator: a blue picture, backgrounds of
# rails and of a slipstream for speed, and a fast, driving tune.
"$assetgen" --pack-splash "$out/splash.sprite" --title Express --hue 215 --seed 21
"$assetgen" --pack-background "$out/backgrounds/rails.png" --hue 215 --accent 280 --seed 21 --pattern 2
"$assetgen" --pack-background "$out/backgrounds/slipstream.png" --hue 235 --accent 170 --seed 22 --pattern 3
"$assetgen" --pack-music "$out/soundtracks/nonstop.mp3" --seed 21 --tempo 150 --bars 8 --energy 0.85

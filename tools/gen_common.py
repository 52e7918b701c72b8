"""Scene pieces every generated scene shares, so the levels and the training cannot drift apart."""


def sound_manager():
    """The sound singleton under /Managers, with its clips and the second source for enemy bombs."""
    return {"name": "SoundManager", "components": [
        {"type": "AudioSource", "volume": 0.9},
        {"type": "SoundManager", "_audio": "/Managers/SoundManager:AudioSource",
         "enemyBombaudio": "/Managers/SoundManager/EnemyBombAudio:AudioSource",
         "BigExplosion": "BigExplosion", "BombExplosion": "BombExplosion", "enemydeath": "enemydeath",
         "PlayerDeath": "PlayerDeath", "PlayerHurt": "PlayerHurt", "EnemyHurt": "EnemyHurt",
         "ThrowSound": "ThrowSound", "LevelClear": "LevelClear", "LevelFailed": "LevelFailed",
         "ButtonSound": "ButtonSound", "CoinSound": "Coin"}],
        "children": [{"name": "EnemyBombAudio", "components": [{"type": "AudioSource", "volume": 0.6}]}]}

"""The persistent services: one self-contained object that the first scene of the game carries.

Its components survive scene loads; a copy in a scene loaded later removes itself. Whatever
scene comes first includes persistent_services() among its objects."""

# The local cloud emulator (`spyglass cloud-emulator`) serves both the default app and the
# manual app on this address; a deployment puts its own project's values here.
LOCAL_DATABASE_URL = "https://127.0.0.1:9443/"
LOCAL_PROJECT_ID = "spyglass-local"
# A development key that only the local emulator sees.
LOCAL_API_KEY = "spyglass-local-development-key-00000000"


def persistent_services():
    from .ads import rewarded_ad_components
    return {"name": "Services", "components": [
        {"type": "GameAnalytics"},
        {"type": "FirebaseTimeManager", "ApiKey": LOCAL_API_KEY, "ProjectId": LOCAL_PROJECT_ID,
         "DatabaseUrl": LOCAL_DATABASE_URL},
        {"type": "WorldTimeAPI"}] + rewarded_ad_components("Services")}


def cloud_settings():
    """The default cloud app's configuration (content/Settings/Cloud.json)."""
    return {"type": "CloudSettings", "databaseUrl": LOCAL_DATABASE_URL, "projectId": LOCAL_PROJECT_ID,
            "apiKey": "", "caBundle": "", "readTimeoutSeconds": 10}

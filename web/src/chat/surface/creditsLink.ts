// Where the user adds compute credits: the account page of the service,
// told who asks and for which scene.
export function creditsLink(serviceUrl: string, token: string, sceneId: string): string {
  const query = new URLSearchParams();
  if (token !== "") query.set("token", token);
  if (sceneId !== "") query.set("scene_id", sceneId);
  const search = query.toString();
  return `${serviceUrl}/account${search === "" ? "" : `?${search}`}`;
}

// Shows that the command channel answers: any reply, resolved or rejected, proves the round trip.
const out = document.getElementById("bridge");
const show = (state, text) => {
  out.dataset.state = state;
  out.textContent = text;
};
if (!window.__LUMAPOST__) {
  show("error", "not available");
} else {
  window.__LUMAPOST__
    .invoke("bootstrap_app", {})
    .then((value) => show("ok", "answered: " + JSON.stringify(value).slice(0, 120)))
    .catch((error) => show("ok", "answered with an error: " + JSON.stringify(error).slice(0, 120)));
}

// Strategy settings page: each strategy shows its own inputs, and makes them
// required, only while it is the chosen one.

document.addEventListener('DOMContentLoaded', function () {
    toggleTilloryOptions();
    toggleBrennickOptions();
});

function toggleTilloryOptions() {
    var strategyDropdown = document.getElementById('option_menu_strategy');
    var ebrisaContainer = document.getElementById('ebrisa_center_container');
    var ebrisaInput = document.getElementById('ebrisa_center_input');

    strategyDropdown.addEventListener('change', function () {
        if (this.value === 'Tillory') {
            ebrisaContainer.classList.remove('hidden');
            ebrisaInput.setAttribute('required', 'required');
        } else {
            ebrisaContainer.classList.add('hidden');
            ebrisaInput.removeAttribute('required');
            ebrisaInput.value = "";
        }
    });
}

function toggleBrennickOptions() {
    var strategyDropdown = document.getElementById('option_menu_strategy');
    var brennickContainer = document.getElementById('brennick_container');
    var brennickInput = document.getElementById('brennick_steps_input');

    strategyDropdown.addEventListener('change', function () {
        if (this.value === 'Brennick') {
            brennickContainer.classList.remove('hidden');
            brennickInput.setAttribute('required', 'required');
        } else {
            brennickContainer.classList.add('hidden');
            brennickInput.removeAttribute('required');
            brennickInput.value = "";
        }
    });
}
